#include "PlanoDaNFCe.h"

PassosDaNFCe PlanejaNFCe(EstadoDaNFCe estado, int situacaoNoBanco, bool daTela)
{
    PassosDaNFCe p;
    const bool aberta = situacaoNoBanco == 1;
    const bool fechada = situacaoNoBanco == 3;
    switch (estado) {
    case EstadoDaNFCe::Reservado:
        if (daTela && aberta)
            return p;
        p.cancelaVenda = aberta;
        p.inutiliza = true;
        return p;
    case EstadoDaNFCe::Assinado:
    case EstadoDaNFCe::Imprimindo:
    case EstadoDaNFCe::Impresso:
        if (!aberta && !fechada) {
            p.avisaVendaCancelada = true;
            p.marcaConcluido = true;
            return p;
        }
        p.imprime = estado == EstadoDaNFCe::Assinado;
        p.avisaDanfeIncerto = estado == EstadoDaNFCe::Imprimindo;
        p.conclui = aberta;
        p.marcaConcluido = true;
        return p;
    case EstadoDaNFCe::Enviando:
        p.consulta = true;
        return p;
    case EstadoDaNFCe::Concluido:
    case EstadoDaNFCe::Inutilizar:
    case EstadoDaNFCe::Inutilizado:
        return p;
    }
    return p;
}
