// O cadastro de clientes nas telas de verdade, pelo teclado: F2 em "Fechar Operação" cadastra um
// cliente com CPF, dois endereços e referências, a venda fecha com ele e a ficha volta na ordem;
// F4 altera um cliente e os avisos do CPF inválido e repetido; uma linha recusada não muda o
// banco; a ficha rola dentro da tela e o Tab segue a ordem da ficha de crediário.
#include "CadastroDeCliente.h"
#include "CamposDaFicha.h"
#include "ComboPesquisa.h"
#include "DadosDemo.h"
#include "Documentos.h"
#include "TelaPrincipalTeste.h"
#include "UnCadastroClienteLista.h"

#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

using namespace teste;

namespace
{

const QString CpfNovo = CompletaCPF(QStringLiteral("529982247"));

class JornadaDoCadastro : public TelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        prontaParaVenderNoCupom();
    }
    // F11 na venda; na tela "Fechar Operação", a tecla dada abre o cadastro, que a ação preenche;
    // depois, F11 fecha a venda (ou Esc volta, com fechar falso).
    void noFechamento(int tecla, const std::function<void(TfrmCadastroClienteLista*)>& ficha,
                      bool fechar = true, const QString& cliente = QString())
    {
        driver.depois([=, this](QWidget* janela) {
            auto* fechamento = qobject_cast<TfrmFecharVenda*>(janela);
            ASSERT_NE(fechamento, nullptr) << janela->objectName().toStdString();
            this->fechamento = fechamento;
            // A tecla vai depois de a ação voltar: o cadastro abre no laço do fechamento.
            QTimer::singleShot(0, fechamento, [=, this] {
                driver.depois([=](QWidget* w) {
                    auto* cadastro = qobject_cast<TfrmCadastroClienteLista*>(w);
                    ASSERT_NE(cadastro, nullptr) << w->objectName().toStdString();
                    // ativa como o programa faz com cada janela que aparece (o foco segue o Tab)
                    ativa(cadastro);
                    ficha(cadastro);
                });
                if (!cliente.isEmpty()) // o cliente em edCNPJ antes da tecla
                    fechamento->edCNPJ->setText(cliente);
                QTest::keyClick(fechamento, static_cast<Qt::Key>(tecla));
                clienteEscolhido = fechamento->itCodCliente;
                documentoNoFechamento = fechamento->edCNPJ->text();
                QTest::keyClick(fechamento, fechar ? Qt::Key_F11 : Qt::Key_Escape);
            });
        });
        solta(Qt::Key_F11);
    }
    // Digita no campo como o operador: o texto e Tab para o seguinte.
    static void digitaETab(QWidget* campo, const QString& texto)
    {
        // Sem gerenciador de janelas, o programa ativa a janela que aparece (FocoDasJanelas);
        // aqui, a janela da ficha volta a ser a ativa se outra a tirou.
        ativa(campo->window());
        campo->setFocus();
        QTest::keyClicks(campo, texto);
        QTest::keyClick(campo, Qt::Key_Tab);
    }
    static void ativa(QWidget* janela)
    {
        if (janela->isActiveWindow())
            return;
        janela->activateWindow();
        if (!QTest::qWaitForWindowActive(janela) || !janela->isActiveWindow())
            QApplication::setActiveWindow(janela);
        EXPECT_TRUE(janela->isActiveWindow());
    }
    static void escolheCidade(EnderecoNaTela* e, const char* comeco)
    {
        QTest::keyClicks(e->cidade(), QString::fromUtf8(comeco));
    }

    DriverModal driver;
    TfrmFecharVenda* fechamento = nullptr;
    int clienteEscolhido = 0;
    QString documentoNoFechamento;
};

} // namespace

TEST_F(JornadaDoCadastro, F2CadastraClienteComDoisEnderecosEAVendaFechaComEle)
{
    digita(CodigoDeBarrasDemo(1));
    const int venda = principal->estado.idNFComercio;
    noFechamento(Qt::Key_F2, [](TfrmCadastroClienteLista* c) {
        EXPECT_EQ(c->modo(), TfrmCadastroClienteLista::Novo);
        EXPECT_TRUE(c->mskCPF->hasFocus() || c->focusWidget() == c->mskCPF);
        digitaETab(c->mskCPF, CpfNovo);
        digitaETab(c->mskNome, QString::fromUtf8("JOANA D'ARC DOS SANTOS"));
        digitaETab(c->mskRG, "123456789");
        digitaETab(c->dtNascimento, "14031985");
        digitaETab(c->mskFoneCelular, "11988887777");
        digitaETab(c->residencial->cep, "13010111");
        escolheCidade(c->residencial, "Camp");
        digitaETab(c->residencial->logradouro, QString::fromUtf8("RUA BARÃO DE JAGUARA"));
        digitaETab(c->residencial->numero, "100");
        digitaETab(c->residencial->bairro, "CENTRO");
        digitaETab(c->mskNmEmpresa, QString::fromUtf8("PADARIA BOM PÃO"));
        digitaETab(c->CurVl_Salario, "2850,50");
        digitaETab(c->comercial->cep, "13015000");
        escolheCidade(c->comercial, "Camp");
        digitaETab(c->comercial->logradouro, QString::fromUtf8("AV. FRANCISCO GLICÉRIO"));
        digitaETab(c->mskNmLoja[0], "LOJAS CENTRAIS");
        digitaETab(c->mskFoneLoja[0], "1930000001");
        digitaETab(c->mskNmLoja[1], "MAGAZINE DO POVO");
        digitaETab(c->mskNmPessoaContato[0], "ANA VIZINHA");
        QTest::keyClick(c->focusWidget(), Qt::Key_Escape); // grava e fecha
    });
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(driver.atendidas(), 2);
    ASSERT_GT(clienteEscolhido, 0);
    EXPECT_EQ(documentoNoFechamento, CpfNovo);
    EXPECT_EQ(valor(QStringLiteral("select no_cnpj_cpf from cad_pessoa where id_pessoa = %1")
                        .arg(clienteEscolhido)),
              CpfNovo);
    // a venda fechou com o cliente novo
    EXPECT_EQ(principal->estado.idNFComercio, 0);
    EXPECT_EQ(valor(QStringLiteral("select id_destinatario_remetente || '/' || id_st_nf from "
                                   "mov_nf_comercio where id_nf_comercio = %1")
                        .arg(venda)),
              QStringLiteral("%1/3").arg(clienteEscolhido));

    const FichaDoCliente f =
        CadastroDeCliente(*dm, p.mensagens, p.relogio).carrega(clienteEscolhido);
    EXPECT_EQ(f.nome, QString::fromUtf8("JOANA D'ARC DOS SANTOS"));
    EXPECT_EQ(f.nascimento, QDate(1985, 3, 14));
    EXPECT_EQ(f.residencial.cep, "13010111");
    EXPECT_EQ(f.residencial.cidade, 2); // Campinas
    EXPECT_EQ(f.residencial.logradouro, QString::fromUtf8("RUA BARÃO DE JAGUARA"));
    EXPECT_EQ(f.comercial.logradouro, QString::fromUtf8("AV. FRANCISCO GLICÉRIO"));
    EXPECT_EQ(f.salario, Currency::fromDouble(2850.50));
    EXPECT_EQ(f.comerciais[0].nome, "LOJAS CENTRAIS");
    EXPECT_EQ(f.comerciais[1].nome, "MAGAZINE DO POVO");
    EXPECT_EQ(f.pessoais[0].nome, "ANA VIZINHA");
    EXPECT_EQ(valor(QStringLiteral("select list(coalesce(st_residencial, '-') || "
                                   "coalesce(st_comercial, '-')) from (select * from "
                                   "cad_end_pessoa where id_pessoa = %1 order by id_end_pessoa)")
                        .arg(clienteEscolhido)),
              "S-,NS");
}

TEST_F(JornadaDoCadastro, F4AlteraOClienteEAvisaCPFInvalidoERepetido)
{
    const QString cpfDeOutro = valor("select no_cnpj_cpf from cad_pessoa where id_pessoa = 4");
    const QString cpfDele = valor("select no_cnpj_cpf from cad_pessoa where id_pessoa = 3");
    digita(CodigoDeBarrasDemo(1));
    noFechamento(
        Qt::Key_F4,
        [&](TfrmCadastroClienteLista* c) {
            EXPECT_EQ(c->modo(), TfrmCadastroClienteLista::Existente);
            EXPECT_EQ(c->idPessoa(), 3);
            EXPECT_EQ(c->mskNome->text(), "MARIA APARECIDA DA SILVA");
            c->mskCPF->selectAll();
            digitaETab(c->mskCPF, "52998224724");
            EXPECT_TRUE(c->mskCPF->hasFocus() || c->focusWidget() == c->mskCPF);
            c->mskCPF->selectAll();
            digitaETab(c->mskCPF, cpfDeOutro);
            c->mskCPF->selectAll();
            digitaETab(c->mskCPF, cpfDele);
            c->mskFoneCelular->selectAll();
            digitaETab(c->mskFoneCelular, "11977776666");
            QTest::keyClick(c->focusWidget(), Qt::Key_F3); // grava e relê
            EXPECT_EQ(c->mskFoneCelular->text(), "11977776666");
            QTest::keyClick(c->focusWidget(), Qt::Key_Escape);
        },
        false, cpfDele);
    // o fechamento ficou com o cliente 3, escolhido pelo CPF digitado antes do F4
    EXPECT_EQ(p.mensagens.textos(),
              (QStringList{"CPF inválido.", "Já existe uma Pessoa com este CPF"}));
    EXPECT_EQ(p.mensagens.registros().at(1).titulo, "Aviso do Sitema");
    EXPECT_EQ(clienteEscolhido, 3);
    EXPECT_EQ(valor("select no_fone from cad_contato_pessoa where id_pessoa = 3 and "
                    "id_tp_contato = 1"),
              "11977776666");
    EXPECT_EQ(valor("select no_cnpj_cpf from cad_pessoa where id_pessoa = 3"), cpfDele);
}

TEST_F(JornadaDoCadastro, LinhaRecusadaAvisaEDeixaOBancoComoEstava)
{
    const QString pessoas = valor("select count(*) from cad_pessoa");
    executa("create exception e_teste 'endereço recusado pelo teste'");
    executa("create trigger t_falha_teste for cad_end_pessoa before insert as begin exception "
            "e_teste; end");
    digita(CodigoDeBarrasDemo(1));
    noFechamento(
        Qt::Key_F2,
        [this](TfrmCadastroClienteLista* c) {
            digitaETab(c->mskCPF, CpfNovo);
            digitaETab(c->mskNome, "CLIENTE RECUSADO");
            digitaETab(c->residencial->cep, "01001000");
            escolheCidade(c->residencial, "S");
            digitaETab(c->residencial->logradouro, QString::fromUtf8("PRAÇA DA SÉ"));
            p.mensagens.respondePergunta(false);               // "Sair sem gravar?" Não
            QTest::keyClick(c->focusWidget(), Qt::Key_Escape); // recusada: fica aberta
            EXPECT_TRUE(c->isVisible());
            EXPECT_EQ(c->mskNome->text(), "CLIENTE RECUSADO"); // nada perdido
            QTest::keyClick(c->focusWidget(), Qt::Key_F6);     // desfaz
            EXPECT_TRUE(c->mskNome->text().isEmpty());
            QTest::keyClick(c->focusWidget(), Qt::Key_Escape); // e sai
        },
        false);
    ASSERT_EQ(p.mensagens.textos().size(), 2) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(
        p.mensagens.textos().at(1),
        QString::fromUtf8("Os dados do cliente não foram gravados.\rSair do cadastro sem gravar?"));
    EXPECT_TRUE(p.mensagens.textos().at(0).startsWith(QString::fromUtf8(
        "Erro ao salvar dados do Cliente, com a mensagem:\rEndereço residencial: ")))
        << p.mensagens.textos().at(0).toStdString();
    EXPECT_EQ(valor("select count(*) from cad_pessoa"), pessoas);
    EXPECT_NE(documentoNoFechamento, CpfNovo); // o fechamento segue com o cliente que tinha
    EXPECT_EQ(clienteEscolhido, demo::ConsumidorFinal);
}

// A ficha é mais alta que o terminal: rola dentro da janela, e o Tab, do CPF à última
// referência, passa pelos campos na ordem de uma ficha de crediário, trazendo cada um à vista.
TEST_F(JornadaDoCadastro, AFichaRolaNaTelaEOTabSegueAOrdemDaFicha)
{
    TfrmCadastroClienteLista c(principal->servicos(), TfrmCadastroClienteLista::Novo, 0,
                               principal.get());
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    EXPECT_LE(c.height(), 768);
    EXPECT_GT(c.rolagem->widget()->height(), c.rolagem->viewport()->height());
    QStringList ordem;
    QWidget* foco = c.mskCPF;
    foco->setFocus();
    for (int i = 0; i < 80 && foco != c.dtPessoaContato[2]; ++i) {
        ordem << foco->objectName();
        QTest::keyClick(foco, Qt::Key_Tab);
        foco = c.focusWidget();
        ASSERT_NE(foco, nullptr);
    }
    ordem << foco->objectName();
    const QStringList esperada = {"mskCPF",
                                  "mskNome",
                                  "mskRG",
                                  "dtCadastro",
                                  "mskNaturalidade",
                                  "lkEstadoCivil",
                                  "msknmPai",
                                  "mskNmMae",
                                  "dtNascimento",
                                  "mskFoneCelular",
                                  "mskEmail",
                                  "mskEndResCEP",
                                  "lkEndResCidade",
                                  "mskEndResEndereco",
                                  "mskEndResNumero",
                                  "mskEndResComplemento",
                                  "mskEndResBairro",
                                  "MmnmReferencia",
                                  "mskEndResQt_tempo_reside",
                                  "mskFoneResidencial",
                                  "mskNmEmpresa",
                                  "msknmDepartamento",
                                  "mskdsCargo",
                                  "CurVl_Salario",
                                  "mskQt_tempo_empresa",
                                  "mskEndComCEP",
                                  "lkEndComCidade",
                                  "mskEndComEndereco",
                                  "mskEndComNumero",
                                  "mskEndComComplemento",
                                  "mskEndComBairro",
                                  "mskFoneComercial",
                                  "msknmConjuge",
                                  "dtNascimentoConjuge",
                                  "mskNmEmpresaConjuge",
                                  "mskCargoConjuge",
                                  "CurVl_salario_conjuge",
                                  "mskQt_tempo_empresa_conjuge",
                                  "mskEndConjCEP",
                                  "lkEndConjCidade",
                                  "mskEndConjEndereco",
                                  "mskEndConjNumero",
                                  "mskEndConjComplemento",
                                  "mskEndConjBairro",
                                  "mskFoneConjuge",
                                  "mskNmLoja1",
                                  "mskFoneLoja1",
                                  "dtConfirmacaoLoja1",
                                  "mskNmLoja2",
                                  "mskFoneLoja2",
                                  "dtConfirmacaoLoja2",
                                  "mskNmLoja3",
                                  "mskFoneLoja3",
                                  "dtConfirmacaoLoja3",
                                  "mskNmPessoaContato1",
                                  "mskFonePessoaContato1",
                                  "dtPessoaContato1",
                                  "mskNmPessoaContato2",
                                  "mskFonePessoaContato2",
                                  "dtPessoaContato2",
                                  "mskNmPessoaContato3",
                                  "mskFonePessoaContato3",
                                  "dtPessoaContato3"};
    QStringList semOpcoes = ordem; // os botões de rádio não têm nome: ficam de fora
    semOpcoes.removeAll(QString());
    EXPECT_EQ(semOpcoes, esperada);
    EXPECT_GT(c.rolagem->verticalScrollBar()->value(), 0); // a última referência está à vista
    c.close();
}
