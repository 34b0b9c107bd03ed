#pragma once

#include "Currency.h"
#include "OperacaoDaVenda.h"
#include "ServicosCaixa.h"

#include <QDate>
#include <QString>
#include <optional>

class Tdm;

// O número de controle que o operador digita para achar uma operação gravada: o código curto de
// uma operação emitida hoje ("NC" e três dígitos, em DS_PEDIDO_CLIENTE) ou o id da operação.
struct NumeroDeControle {
    QString codigoCurto; // "NC007"; vazio quando o número é o id
    int id = 0;

    bool curto() const { return !codigoCurto.isEmpty(); }
    // Abrir Operação: até 3 caracteres é o código curto, 4 ou mais é o id. Nada quando o texto
    // (sem brancos) não é um número inteiro.
    static std::optional<NumeroDeControle> peloTamanho(const QString& texto);
    // Copiar Operação e Confirmar Recebimento: abaixo de 1000 é o código curto, dali em diante o
    // id.
    static std::optional<NumeroDeControle> peloValor(const QString& texto);
};

// A operação achada pelo número de controle, com o que as conferências das três telas leem.
struct OperacaoGravada {
    int id = 0;
    Currency total;            // VL_TOTAL_NF
    int modelo = 0;            // ID_MODELO_DOC da natureza
    int situacaoOrcamento = 0; // -1 recebimento não confirmado, -2 confirmado
    RecusaDaOperacao recusa = RecusaDaOperacao::Nenhuma; // para alterá-la neste caixa
    // Fechada no balcão sem cupom fiscal: o caixa pode abri-la para fechá-la no cupom.
    bool pedidoSemCupom = false;

    // Os modelos de documento que o caixa trabalha: cupom fiscal (38, 39), carnê (40), pedido (43).
    bool modeloDoCaixa() const
    {
        return modelo == 38 || modelo == 39 || modelo == 40 || modelo == 43;
    }
};

// O pedido (modelo 43) fechado num caixa sem impressora fiscal: fechado, sem a série de uma
// impressora. O cupom fiscal que o fechamento imprime grava a série da impressora na operação.
bool PedidoSemCupom(int situacao, int modelo, const QString& serieImpressoraDaOperacao);

// A operação do número de controle (o código curto vale só para as operações de hoje); a de
// maior id quando o mesmo código curto se repete no dia. Nada quando não há.
std::optional<OperacaoGravada> LocalizaOperacao(Tdm& dm, const NumeroDeControle& numero,
                                                const QDate& hoje, const QString& serieImpressora);

// O aviso ao operador e ParadaSilenciosa: as recusas das telas das operações gravadas.
[[noreturn]] void RecusaOperacao(const ServicosCaixa& caixa, const QString& aviso);

// As conferências comuns das três telas: número informado, só números, achado. O número é lido
// pelo tamanho (Abrir Operação) ou pelo valor (Copiar, Receber).
enum class LeituraDoControle { PeloTamanho, PeloValor };
OperacaoGravada AchaPeloControle(const ServicosCaixa& caixa, const QString& controle,
                                 LeituraDoControle leitura);

// Os avisos das telas das operações gravadas.
namespace aviso_operacao
{
inline const QString InformeControle = QString::fromUtf8("Informe o número de controle.");
inline const QString NaoNumerico =
    QString::fromUtf8("O Nº de Controle tem só números: o código curto do dia (até 3 dígitos) "
                      "ou o número da operação.");
inline const QString NaoEncontrado = QString::fromUtf8("Nº de Controle não encontrado.");
inline const QString RecebimentoConfirmado = QString::fromUtf8("Recebimento já confirmado.");
inline const QString Invalido = QString::fromUtf8("Nº de Controle inválido.");
} // namespace aviso_operacao
