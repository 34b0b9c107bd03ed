// A NFC-e (modelo 65) no fechamento: o que o caminho do fechamento entrega ao CaminhoNFCe.
#include "ArquivoDeLog.h"
#include "CaminhoNFCe.h"
#include "ComissoesVenda.h"
#include "EstadoVenda.h"
#include "FalhasDoBanco.h"
#include "FechamentoDaVenda.h"
#include "IniLocal.h"
#include "Mensagens.h"
#include "OperacaoDaVenda.h"
#include "ParadaSilenciosa.h"
#include "Relogio.h"
#include "Tdm.h"

FechamentoDaVenda::Numeracao FechamentoDaVenda::reservaNumeroDaNFCe(CaminhoNFCe& nota)
{
    // As mesmas conferências que antecedem o cupom (itens, regras de ICMS, regra geral da
    // substituição, venda atípica), e as da nota, antes de o número ser tomado.
    validaAliquotas();
    VerificaVendaAtipica(m_caixa.dm, m_caixa.venda.idNFComercio, m_perguntaAtipica);
    nota.confereAntesDaNota();
    Numeracao n;
    n.modelo = ModeloNFCe;
    n.serie = QString::number(nota.serie());
    n.numero = nota.reservaNumero(m_caixa.venda.idNFComercio, m_caixa.venda.DataAberturaCupom);
    return n;
}

VendaParaNota FechamentoDaVenda::vendaParaNota(const DadosDoFechamento& d)
{
    VendaParaNota v;
    v.operacao = m_caixa.venda.idNFComercio;
    v.empresa = m_caixa.configuracoes.iNossaEmpresa;
    v.natureza = d.natureza;
    v.uf = m_caixa.configuracoes.sEstado;
    v.diaDosTributos = m_caixa.venda.DataAberturaCupom;
    if (d.clienteInformado)
        v.documentoCliente = d.documentoCliente;
    v.descontoDaVenda = d.desconto;
    Tdm& dm = m_caixa.dm;
    auto nomeDaForma = [&](int forma) {
        return dm
            .UmValor(QStringLiteral("select ds_tp_pagto from fix_tp_pagto where id_tp_pagto = %1")
                         .arg(forma))
            .toString()
            .trimmed();
    };
    if (d.diversasFormas) {
        for (const FormaPagamento& f : m_caixa.venda.cdsFormas)
            v.pagamentos.push_back(
                {f.idForma, f.DesForma.trimmed().isEmpty() ? nomeDaForma(f.idForma) : f.DesForma,
                 f.VlrRecebido,
                 f.dtVencimento.isValid() && f.dtVencimento > m_caixa.relogio.hoje()});
        v.troco = d.trocoDasFormas;
        return v;
    }
    // Uma forma só: o pago (com o troco) ou o líquido; a prazo quando o plano tem parcelas.
    const int parcelas =
        d.plano == 0 ? 1
                     : dm.UmValor(QStringLiteral("select coalesce(qt_parcelas, 1) from "
                                                 "tab_plano_pagto where id_plano_pagto = %1")
                                      .arg(d.plano))
                           .toInt();
    const Currency pago = d.pago > d.liquido ? d.pago : d.liquido;
    v.pagamentos.push_back({d.forma, nomeDaForma(d.forma), pago, parcelas > 1});
    v.troco = pago - d.liquido;
    return v;
}

void FechamentoDaVenda::recuperaNFCe()
{
    try {
        CaminhoNFCe nota(m_caixa);
        CaminhoNFCe::Passos passos;
        passos.conclui = [&](int id, const QDate& dia) {
            m_caixa.falhas.repete([&] { concluiOperacao(id, true, dia); });
        };
        passos.cancelaVenda = [&](int id) {
            m_caixa.falhas.repete([&] { CancelaOperacao(m_caixa, id); });
            if (id == m_caixa.venda.idNFComercio)
                LimpaVendaDaTela(m_caixa, m_tela);
        };
        nota.recupera(passos, m_caixa.venda.idNFComercio);
    } catch (const ParadaSilenciosa&) {
        throw;
    } catch (...) {
        RegistraFalhaEngolida("a conferência das NFC-e na abertura não terminou");
        m_caixa.mensagens.erro(QString::fromUtf8(
            "A conferência das NFC-e deste caixa não terminou.\rEla volta na próxima abertura."));
    }
}
