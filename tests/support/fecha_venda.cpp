// Um caixa sem telas que fecha uma venda já registrada, num processo próprio: os testes de queda
// o deixam parar onde a impressora emulada trava e o matam com SIGKILL, como uma queda de energia.
// Uso: pdv_fecha_venda <executável do caixa> <banco> <pasta da impressora> <operação> <modelo>
#include "BancoTeste.h"
#include "BibliotecaBematech.h"
#include "Caixa.h"
#include "ConfiguracoesDoCaixa.h"
#include "FechamentoSimples.h"
#include "FimDaAplicacao.h"
#include "JanelasGravadas.h"
#include "Mensagens.h"
#include "MomentoTeste.h"
#include "Relogio.h"
#include "TelaGravada.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 6) {
        std::fputs(
            "uso: pdv_fecha_venda <executável> <banco> <pasta da impressora> <operação> <modelo>\n",
            stderr);
        return 2;
    }
    MensagensGravadas mensagens;
    teste::JanelasGravadas janelas;
    // um bloqueio de outro caixa (o número do documento, pelo servidor) é repetido, como o
    // operador faria na tela de falha do banco
    for (int i = 0; i < 20; ++i)
        janelas.responde(JanelasDaImpressora::Resposta::Repetir);
    FimDaAplicacao fim;
    RelogioFixo relogio{teste::Agora()};
    Caixa caixa(a[1], mensagens, janelas, fim, relogio);
    // "host:caminho" é um banco pelo servidor, com o usuário dos testes do servidor
    const bool peloServidor = a[2].contains(u':');
    const teste::Servidor servidor = teste::servidor();
    caixa.conexao.IBD_Teste.connect(a[2], peloServidor ? servidor.usuario : teste::Usuario,
                                    peloServidor ? servidor.senha : teste::Senha);
    caixa.sessao.codusuario = 1;
    caixa.ligaImpressora(std::make_unique<BibliotecaBematech>(QStringLiteral(PDV_BIBLIOTECA_ECF)),
                         QString(), a[3]);
    const ServicosCaixa servicos = caixa.servicos();
    LeConfiguracoes(servicos);
    LeMascarasDaVenda(servicos);
    caixa.configuracoes.iModeloImpressora = a[5].toInt();
    caixa.venda.iNaturezaOperacao = 1;
    caixa.venda.idNFComercio = a[4].toInt();
    caixa.venda.CupomInternoAberto = true;
    caixa.venda.primeiravenda = true;
    const Currency preco =
        caixa.dm
            .UmValor(
                QStringLiteral("select sum(qt_produto * vl_unitario) from mov_nf_comercio_item "
                               "where id_nf_comercio = %1")
                    .arg(caixa.venda.idNFComercio))
            .toCurrency();
    teste::TelaGravada tela;
    FechamentoDaVenda(servicos, tela, [](const QString&) {
        return QStringLiteral("N");
    }).FechaOperacao(teste::FechamentoSimples(servicos, preco));
    std::fputs(mensagens.textos().join(QStringLiteral(" | ")).toUtf8().constData(), stdout);
    return 0;
}
