// ecf-emulador: o painel da impressora fiscal emulada, para operadores, instrutores e testes.
//   ecf-emulador [--pasta DIR] status | bobina [N] | aliquota 18,00 [iss] | relogio "dd/mm/yyyy
//   hh:mm:ss"
//                | falha N CODIGO [FUNCAO] | papel pouco|fim|normal | desligar | ligar
//                | nak sim|nao | cupom-aberto | zera
#include "Impressao.h"
#include "Motor.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <cstdio>

namespace
{

void imprime(const QString& texto)
{
    std::fputs(texto.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

int uso()
{
    std::fputs("uso: ecf-emulador [--pasta DIR] status | bobina [N] | aliquota 18,00 [iss] |\n"
               "     relogio \"dd/mm/yyyy hh:mm:ss\" | falha N CODIGO [FUNCAO] |\n"
               "     papel pouco|fim|normal | desligar | ligar | nak sim|nao | cupom-aberto |\n"
               "     trava FUNCAO [antes|depois] [N] | papel-acaba FUNCAO [N] | zera\n",
               stderr);
    return 2;
}

void status(ecf::Motor& m)
{
    const ecf::Estado e = m.estado();
    const ecf::Falhas f = m.falhas();
    imprime(QStringLiteral("pasta:            %1").arg(m.pasta()));
    imprime(QStringLiteral("número de série:  %1   loja %2   caixa %3")
                .arg(e.numeroSerie)
                .arg(e.loja)
                .arg(e.caixa));
    imprime(QStringLiteral("relógio:          %1%2")
                .arg(m.relogio().toString("dd/MM/yyyy HH:mm:ss"),
                     e.horarioVerao ? " (horário de verão)" : ""));
    imprime(QStringLiteral("COO %1   CRZ %2   CRO %3   GT %4")
                .arg(e.coo)
                .arg(e.crz)
                .arg(e.cro)
                .arg(ecf::Impressao::dinheiro(e.grandeTotal)));
    imprime(QStringLiteral("dia fiscal:       %1")
                .arg(e.dia ? e.dia->toString("dd/MM/yyyy") : QStringLiteral("fechado")));
    imprime(QStringLiteral("venda bruta:      %1").arg(ecf::Impressao::dinheiro(e.vendaBrutaDia)));
    imprime(QStringLiteral("cupom aberto:     %1")
                .arg(e.cupom ? QStringLiteral("COO %1, %2 itens, %3")
                                   .arg(e.cupom->coo)
                                   .arg(e.cupom->itens.size())
                                   .arg(ecf::Impressao::dinheiro(e.cupom->liquido()))
                             : QStringLiteral("não")));
    QStringList aliquotas;
    for (size_t i = 0; i < e.aliquotas.size(); ++i)
        aliquotas << QStringLiteral("%1%2 %3%")
                         .arg(e.aliquotas[i].iss ? 'S' : 'T')
                         .arg(i + 1, 2, 10, QLatin1Char('0'))
                         .arg(ecf::Impressao::valor(e.aliquotas[i].valor));
    imprime(QStringLiteral("alíquotas:        %1").arg(aliquotas.join(", ")));
    imprime(
        QStringLiteral("estado:           ACK %1 ST1 %2 ST2 %3").arg(e.ack).arg(e.st1).arg(e.st2));
    QStringList falhas;
    if (f.desligada)
        falhas << "desligada";
    if (f.nak)
        falhas << "NAK";
    if (!f.papel.isEmpty())
        falhas << "papel " + f.papel;
    if (f.chamadas > 0)
        falhas << QStringLiteral("próximas %1 chamadas%2 com %3")
                      .arg(f.chamadas)
                      .arg(f.funcao.isEmpty() ? QString() : " de " + f.funcao)
                      .arg(f.codigo);
    if (f.cupomAberto)
        falhas << "cupom aberto na próxima chamada";
    if (!f.papelAcabaEm.isEmpty())
        falhas << QStringLiteral("o papel acaba na %1ª chamada de %2")
                      .arg(f.papelAcabaNaChamada)
                      .arg(f.papelAcabaEm);
    if (!f.trava.isEmpty())
        falhas << QStringLiteral("trava %1 da %2ª chamada de %3")
                      .arg(f.travaDepois ? "depois" : "antes")
                      .arg(f.travaNaChamada)
                      .arg(f.trava);
    imprime(QStringLiteral("falhas:           %1")
                .arg(falhas.isEmpty() ? "nenhuma" : falhas.join("; ")));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString pasta = ecf::Motor::pastaPadrao(QCoreApplication::applicationDirPath());
    if (args.size() >= 2 && args[0] == "--pasta") {
        pasta = args[1];
        args = args.mid(2);
    }
    if (args.isEmpty())
        return uso();
    ecf::Motor m(pasta);
    const QString comando = args.takeFirst();
    ecf::Falhas f = m.falhas();
    if (comando == "status") {
        status(m);
    } else if (comando == "bobina") {
        QStringList linhas = m.bobina().split('\n');
        if (!args.isEmpty())
            linhas = linhas.mid(qMax(0, int(linhas.size()) - args[0].toInt() - 1));
        imprime(linhas.join('\n'));
    } else if (comando == "aliquota" && !args.isEmpty()) {
        const int r = m.programaAliquota(args[0], args.value(1) == "iss" ? 1 : 0);
        imprime(QStringLiteral("retorno %1").arg(r));
        return r == 1 ? 0 : 1;
    } else if (comando == "relogio" && !args.isEmpty()) {
        const QDateTime d = QDateTime::fromString(args.join(' '), "dd/MM/yyyy HH:mm:ss");
        if (!d.isValid())
            return uso();
        m.ajustaRelogio(d);
    } else if (comando == "falha" && args.size() >= 2) {
        f.chamadas = args[0].toInt();
        f.codigo = args[1].toInt();
        f.funcao = args.value(2);
        m.defineFalhas(f);
    } else if (comando == "papel" && !args.isEmpty()) {
        f.papel = args[0] == "normal" ? QString() : args[0];
        m.defineFalhas(f);
    } else if (comando == "desligar" || comando == "ligar") {
        f.desligada = comando == "desligar";
        m.defineFalhas(f);
    } else if (comando == "nak" && !args.isEmpty()) {
        f.nak = args[0] == "sim";
        m.defineFalhas(f);
    } else if (comando == "trava" && !args.isEmpty()) {
        f.trava = args[0];
        f.travaDepois = args.value(1) == "depois";
        f.travaNaChamada = args.value(2, QStringLiteral("1")).toInt();
        m.defineFalhas(f);
    } else if (comando == "papel-acaba" && !args.isEmpty()) {
        f.papelAcabaEm = args[0];
        f.papelAcabaNaChamada = args.value(1, QStringLiteral("1")).toInt();
        m.defineFalhas(f);
    } else if (comando == "cupom-aberto") {
        f.cupomAberto = true;
        m.defineFalhas(f);
    } else if (comando == "zera") {
        m.zera();
    } else {
        return uso();
    }
    return 0;
}
