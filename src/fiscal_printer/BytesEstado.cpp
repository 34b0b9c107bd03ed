/*
 * Turns printer replies into operator text. AnalisaBytes splits the two status bytes into a paper
 * notice and a list of error lines, and MensagemRetorno maps a library return code to its message.
 * Neither keeps state, so they can be called in any order.
 */
#include "BytesEstado.h"

#include <utility>

LeituraBytes AnalisaBytes(int st1, int st2)
{
    // Each table lists its bits from highest to lowest. The subtraction tests below work only in
    // that order, because each test relies on the higher bits having already been removed.
    static const std::pair<int, const char*> bitsSt1[] = {
        {32, "Erro no Relógio"},    {16, "Impressora em Erro"}, {8, "CMD não Iniciado ESC"},
        {4, "Comando Inexistente"}, {2, "Cupom Aberto"},        {1, "Nº de Parâmetros Inválidos"}};
    static const std::pair<int, const char*> bitsSt2[] = {{128, "Tipo de Parâmetro Inválido"},
                                                          {64, "Memória Fiscal Lotada"},
                                                          {32, "CMOS não Volátil"},
                                                          {16, "Alíquota não Programada"},
                                                          {8, "Alíquotas Lotadas"},
                                                          {4, "Cancelamento não Permitido"},
                                                          {2, "CNPJ/IE não Programados"},
                                                          {1, "Comando não Executado"}};
    LeituraBytes r;
    // The two paper bits of ST1 are taken out first, so they never reach the error list. For
    // example, st1 = 66 puts "Pouco Papel" on the panel and leaves 2, and the loop below then adds
    // "Cupom Aberto" and a carriage return to the errors.
    if (st1 >= 128) {
        st1 -= 128;
        r.painel = QStringLiteral("Fim de Papel");
    }
    if (st1 >= 64) {
        st1 -= 64;
        r.painel = QStringLiteral("Pouco Papel");
    }
    for (const auto& [bit, texto] : bitsSt1)
        if (st1 >= bit) {
            st1 -= bit;
            r.erros += QString::fromUtf8(texto) + u'\r';
        }
    // ST2 uses all eight bits, so each set bit from 128 down becomes an error line.
    for (const auto& [bit, texto] : bitsSt2)
        if (st2 >= bit) {
            st2 -= bit;
            r.erros += QString::fromUtf8(texto) + u'\r';
        }
    return r;
}

QString MensagemRetorno(int codigo)
{
    switch (codigo) {
    case 0:
        return QStringLiteral("Erro de Comunicação !");
    case -1:
        return QStringLiteral("Erro de Execução na Função. Verifique!");
    case -2:
        return QStringLiteral("Parâmetro Inválido !");
    case -3:
        return QStringLiteral("Alíquota não programada !");
    case -4:
        return QStringLiteral("Arquivo BemaFI32.INI não encontrado. Verifique!");
    case -5:
        return QStringLiteral("Erro ao Abrir a Porta de Comunicação");
    case -6:
        return QStringLiteral("Impressora Desligada ou Desconectada");
    case -7:
        return QStringLiteral("Banco Não Cadastrado no Arquivo BemaFI32.ini");
    case -8:
        return QStringLiteral("Erro ao Criar ou Gravar no Arquivo Retorno.txt ou Status.txt");
    case -18:
        return QStringLiteral("Não foi possível abrir arquivo INTPOS.001 !");
    case -19:
        return QStringLiteral("Parâmetros diferentes !");
    case -20:
        return QStringLiteral("Transação cancelada pelo Operador !");
    case -21:
        return QStringLiteral("A Transação não foi aprovada !");
    case -22:
        return QStringLiteral("Não foi possível terminal a Impressão !");
    case -23:
        return QStringLiteral("Não foi possível terminal a Operação !");
    case -24:
        return QStringLiteral("Forma de pagamento não programada.");
    case -25:
        return QStringLiteral("Totalizador não fiscal não programado.");
    case -26:
        return QStringLiteral("Transação já Efetuada !");
    case -28:
        return QStringLiteral("Não há Informações para serem Impressas !");
    // Positive codes give an empty string, and so do negative codes with no entry here, such as
    // -27.
    default:
        return QString();
    }
}
