// As operações gravadas sem telas: o número de controle, a abertura (F5) com as conferências e a
// operação na tela de venda, a cópia (F8) numa gravação só, o recebimento (F12) e o cancelamento
// do documento (F7); e dois caixas na mesma operação: um ganha, o outro é avisado.
#include "AberturaDeOperacao.h"
#include "CaixaTeste.h"
#include "CancelamentoDoDocumento.h"
#include "CopiaDeOperacao.h"
#include "DadosDemo.h"
#include "FalhasDoBanco.h"
#include "FechamentoSimples.h"
#include "Motor.h"
#include "OperacaoGravada.h"
#include "OutroCaixa.h"
#include "PassosDaVenda.h"
#include "RecebimentoDaOperacao.h"
#include "Texto.h"

using teste::CaixaTeste;
using Resposta = JanelasDaImpressora::Resposta;

namespace
{

// A operação aberta do dia nos dados de demonstração: pedido do balcão, NC031.
constexpr int PedidoDoDia = 31;

class OperacoesGravadas : public CaixaTeste
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        for (const char* a : {"1800", "1200", "0700", "2500", "0000"})
            caixa().biblioteca()->ProgramaAliquota(a, 0);
        p.mensagens.limpa();
    }
    // Um passo que avisa e para vira o texto do aviso; sem aviso, vazio.
    template <typename Passo> QString recusa(Passo&& passo)
    {
        p.mensagens.limpa();
        try {
            passo();
        } catch (const ParadaSilenciosa&) {
            return p.mensagens.textos().join('|');
        }
        return QString();
    }
    QString daOperacao(int id, const char* coluna)
    {
        return valor(QStringLiteral("select %1 from mov_nf_comercio where id_nf_comercio = %2")
                         .arg(QLatin1String(coluna))
                         .arg(id));
    }
    int itens(int id)
    {
        return valor(QStringLiteral("select count(*) from mov_nf_comercio_item where "
                                    "id_nf_comercio = %1")
                         .arg(id))
            .toInt();
    }
    // Uma venda deixada aberta por outro caixa (pedido do balcão) com os produtos dados.
    int vendaDeixadaAberta(std::initializer_list<int> produtos)
    {
        teste::OutroCaixa outro(p.banco.caminho(), demo::NaturezaPedidoBalcao);
        for (int produto : produtos)
            EXPECT_TRUE(outro.registra(CodigoDeBarrasDemo(produto)))
                << outro.mensagens.textos().join('|').toStdString();
        return outro.operacao();
    }
    // Uma exceção do banco no meio de um comando, como uma falha no meio de uma gravação.
    void falhaNoBanco(const QString& tabela, const QString& quando)
    {
        executa("create exception e_teste 'falha provocada pelo teste'");
        executa(QStringLiteral("create trigger t_falha_teste for %1 before insert or update as "
                               "begin if (%2) then exception e_teste; end")
                    .arg(tabela, quando));
    }
    AberturaDeOperacao abertura() { return AberturaDeOperacao(servicos(), tela); }
};

} // namespace

TEST(NumeroDeControle, CodigoCurtoOuIdPeloTamanhoOuPeloValor)
{
    struct Caso {
        const char* texto;
        bool peloTamanho;
        const char* codigo; // "" quando é o id
        int id;
        bool numero = true;
    } casos[] = {
        {"7", true, "NC007", 0},    {"007", true, "NC007", 0},   {" 42 ", true, "NC042", 0},
        {"1234", true, "", 1234},   {"0007", true, "", 7},       {"12A", true, "", 0, false},
        {"999", false, "NC999", 0}, {"1000", false, "", 1000},   {"0999", false, "NC999", 0},
        {"", false, "", 0, false},  {"-3", false, "", 0, false},
    };
    for (const Caso& k : casos) {
        const auto n = k.peloTamanho ? NumeroDeControle::peloTamanho(k.texto)
                                     : NumeroDeControle::peloValor(k.texto);
        ASSERT_EQ(n.has_value(), k.numero) << k.texto;
        if (!n)
            continue;
        EXPECT_EQ(n->codigoCurto, QString::fromLatin1(k.codigo)) << k.texto;
        EXPECT_EQ(n->id, k.id) << k.texto;
    }
}

// A venda deixada aberta num caixa é aberta no outro pelo código curto que a tela mostra e
// fechada ali no cupom: a bobina, o total e o contador da tela; o cupom com os itens do primeiro.
TEST_F(OperacoesGravadas, VendaDeixadaAbertaNoutroCaixaAbrePeloCodigoCurtoEFechaNoCupom)
{
    const int id = vendaDeixadaAberta({1, 6});
    ASSERT_GT(id, PedidoDoDia);
    EXPECT_EQ(daOperacao(id, "ds_pedido_cliente"), CodigoCurtoDaOperacao(id));

    const QString digitado = QString::number(id % 1000); // sem os zeros: "NC" e três dígitos
    ASSERT_EQ(abertura().confere(digitado), id);
    abertura().carrega(id);
    const QString traco(47, u'-');
    EXPECT_EQ(tela.bobina,
              (QStringList{traco, AlinhaEsquerda(QString(13, u' ') + "PEDIDO DO BALCÃO", 35), traco,
                           "Ítem  Código      Descricão",
                           "         Qtde.      Valor Unitário  Valor Total", traco,
                           "001 " + CodigoDeBarrasDemo(1) + " CAFE TRADICIONAL 500G",
                           "         1,000 X           18,90          18,90",
                           "002 " + CodigoDeBarrasDemo(6) + " LEITE INTEGRAL 1L",
                           "         1,000 X            4,99           4,99"}));
    EXPECT_EQ(caixa().venda.idNFComercio, id);
    EXPECT_EQ(caixa().venda.itematual, 2);
    EXPECT_EQ(caixa().venda.total, Currency::fromDouble(23.89));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_log_controle where id_log_evento = 2 "
                                   "and id_log_registro = %1")
                        .arg(id)),
              "1");

    ASSERT_TRUE(teste::Fecha(servicos(), tela,
                             teste::FechamentoSimples(servicos(), Currency::fromDouble(23.89))));
    EXPECT_EQ(daOperacao(id, "id_st_nf"), "3");
    const ecf::Estado impressora = ecf::Motor(p.pastaImpressora.path()).estado();
    EXPECT_EQ(daOperacao(id, "nr_nota_fiscal").toInt(), impressora.coo);
    const QString papel = p.bobinaDaImpressora();
    EXPECT_EQ(papel.count("CAFE TRADICIONAL"), 1);
    EXPECT_EQ(papel.count("LEITE INTEGRAL"), 1);
}

TEST_F(OperacoesGravadas, OperacaoSemItensCarregaOCabecalhoETotalZero)
{
    executa(QStringLiteral("delete from mov_nf_comercio_item where id_nf_comercio = %1")
                .arg(PedidoDoDia));
    ASSERT_EQ(abertura().confere("31"), PedidoDoDia);
    abertura().carrega(PedidoDoDia);
    EXPECT_EQ(tela.bobina.size(), 6);
    EXPECT_EQ(caixa().venda.total, Currency());
    EXPECT_EQ(caixa().venda.itematual, 0);
    EXPECT_EQ(caixa().venda.idNFComercio, PedidoDoDia);
}

namespace
{

// Cada recusa do F5 sobre o pedido do dia mexido pelo comando do caso.
struct RecusaDoF5 {
    const char* nome;
    const char* comando; // sobre a operação 31 e a natureza 10; vazio: nada muda
    const char* digitado;
    int usuario;
    const char* aviso; // vazio: abre
};

class RecusasDaAbertura : public OperacoesGravadas, public ::testing::WithParamInterface<RecusaDoF5>
{
};

} // namespace

TEST_P(RecusasDaAbertura, AvisaENaoMudaATela)
{
    const RecusaDoF5& k = GetParam();
    if (*k.comando)
        for (const QString& c : QString::fromUtf8(k.comando).split(';'))
            executa(c);
    caixa().sessao.codusuario = k.usuario;
    const QString aviso = recusa([&] { abertura().confere(QString::fromUtf8(k.digitado)); });
    EXPECT_EQ(aviso, QString::fromUtf8(k.aviso));
    EXPECT_EQ(caixa().venda.idNFComercio, 0);
    EXPECT_TRUE(tela.bobina.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RecusasDaAbertura,
    ::testing::Values(
        RecusaDoF5{"Abre", "", "31", 1, ""}, RecusaDoF5{"AbrePeloId", "", "0031", 1, ""},
        RecusaDoF5{"ComercialAbreNaturezaComercial", "", "31", 2, ""},
        RecusaDoF5{"Vazio", "", " ", 1, "Informe o número de controle."},
        RecusaDoF5{"NaoNumerico", "", "3A", 1,
                   "O Nº de Controle tem só números: o código curto do dia (até 3 dígitos) ou o "
                   "número da operação."},
        RecusaDoF5{"CodigoDeOutroDia", "", "5", 1, "Nº de Controle não encontrado."},
        RecusaDoF5{
            "RecebimentoConfirmado",
            "update mov_nf_comercio set id_situacao_orcamento = -2 where id_nf_comercio = 31", "31",
            1, "Recebimento já confirmado."},
        RecusaDoF5{"ModeloDeNotaFiscal",
                   "update mov_nf_comercio set id_nat_operacao = 9 where id_nf_comercio = 31", "31",
                   1, "Nº de Controle inválido."},
        RecusaDoF5{"Fechada", "update mov_nf_comercio set id_st_nf = 3 where id_nf_comercio = 31",
                   "31", 1, "Esta operação já foi fechada."},
        RecusaDoF5{"Cancelada", "update mov_nf_comercio set id_st_nf = 4 where id_nf_comercio = 31",
                   "31", 1, "Esta operação foi cancelada."},
        RecusaDoF5{"SendoFechadaNoutroCaixa",
                   "update mov_nf_comercio set nr_nota_fiscal = 77, no_pdv_serie = 'OUTRA "
                   "IMPRESSORA' where id_nf_comercio = 31",
                   "31", 1, "Esta operação está sendo fechada em outro caixa."},
        RecusaDoF5{"ParcelaBaixada",
                   "insert into mov_financeiro (id_financeiro, id_nf_comercio, id_empresa, "
                   "id_pessoa, no_documento, dt_emissao, dt_vencto, vl_documento, dt_baixa, "
                   "id_tp_pagto, id_tp_mov_financ, id_motivo_financ, id_centro_custo) values "
                   "(9001, 31, 1, 2, '31/A', '2026-12-10', '2026-12-10', 10, '2026-12-10', 1, 1, "
                   "1, 1)",
                   "31", 1,
                   "Este documento não pode ser aberto pois existem parcelas já baixadas.\r Para "
                   "abrir este documento cancele a baixa das parcelas."},
        RecusaDoF5{"NaturezaFinanceiraMesmoParaOAdministrador",
                   "update tab_nat_operacao set st_financeiro = 'S' where id_nat_operacao = 10",
                   "31", 1, "Usuário sem permissão para abrir a operação."},
        RecusaDoF5{"EstoqueForaDe5e6MesmoParaOAdministrador",
                   "update tab_nat_operacao set id_tp_mov_estoque = 2 where id_nat_operacao = 10",
                   "31", 1, "Usuário sem permissão para abrir a operação."},
        RecusaDoF5{"OperadorSemClasseDaNatureza", "", "31", 5,
                   "Usuário sem permissão para abrir a operação."}),
    [](const auto& info) { return std::string(info.param.nome); });

// A cópia leva cliente, pagamento, vendedor, desconto e frete da origem, a natureza do caixa, e
// classifica cada item de novo: a tributação da regra, o IBPT nacional (origem 0), de importados
// (origem 1) e nenhum sem NCM. O id a partir de 1000 é o id; a origem não muda.
TEST_F(OperacoesGravadas, CopiaComANaturezaDoCaixaEOsItensClassificadosDeNovo)
{
    executa("set generator GEN_MOV_NF_COMERCIO_ID to 1999");
    const int origem = vendaDeixadaAberta({3, 16, 31}); // arroz (CST 20), pilha (origem 1), sacola
    ASSERT_EQ(origem, 2000);
    executa("update mov_nf_comercio set id_vendedor = 21, vl_desconto = 1.5, vl_frete = 5, "
            "id_frete = 2, nr_nota_fiscal = 123, id_plano_pagto = 2 where id_nf_comercio = 2000");
    const QString colunas = "id_destinatario_remetente || '/' || id_plano_pagto || '/' || "
                            "vl_desconto || '/' || coalesce(id_st_nf, 0) || '/' || id_nat_operacao";
    const QString antes = daOperacao(origem, colunas.toLatin1());

    CopiaDeOperacao copia(servicos(), tela);
    ASSERT_EQ(copia.confere("2000"), origem);
    QList<int> andamento;
    const int nova = copia.copia(origem, [&](int i) { andamento << i; });
    EXPECT_EQ(andamento, (QList<int>{1, 2, 3}));
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(daOperacao(origem, colunas.toLatin1()), antes);

    EXPECT_EQ(daOperacao(nova, "id_nat_operacao"), "1");
    EXPECT_EQ(daOperacao(nova, "ds_serie_nf"), "1");
    EXPECT_EQ(daOperacao(nova, "ds_pedido_cliente"), "1 123");
    EXPECT_EQ(daOperacao(nova, "st_financeiro"), "N"); // da natureza da origem
    EXPECT_EQ(daOperacao(nova, "id_tp_mov_estoque"), "6");
    EXPECT_EQ(daOperacao(nova, "id_vendedor"), "21");
    EXPECT_EQ(daOperacao(nova, "id_frete"), "2");
    EXPECT_EQ(daOperacao(nova, "id_plano_pagto"), "2");
    EXPECT_EQ(daOperacao(nova, "id_st_nf"), "1");
    EXPECT_EQ(daOperacao(nova, "id_situacao_orcamento"), "-1");
    EXPECT_EQ(daOperacao(nova, "vl_total_nf"), "0");

    const auto doItem = [&](int numero, const char* coluna) {
        return valor(QStringLiteral("select %1 from mov_nf_comercio_item where id_nf_comercio = "
                                    "%2 and no_item = %3")
                         .arg(QLatin1String(coluna))
                         .arg(nova)
                         .arg(numero));
    };
    EXPECT_EQ(itens(nova), 3);
    EXPECT_EQ(doItem(1, "vl_total"), "27,9");
    EXPECT_EQ(doItem(1, "id_tribut_icms"), "20");
    EXPECT_EQ(doItem(1, "vl_outros_tributos"), "3,75");     // 27,90 × 13,45 %
    EXPECT_EQ(doItem(2, "vl_outros_tributos"), "3,55");     // 21,90 × 16,20 %
    EXPECT_EQ(doItem(2, "vl_outros_tributos_est"), "3,94"); // 21,90 × 18 %
    EXPECT_EQ(doItem(3, "vl_outros_tributos"), "0");
    EXPECT_EQ(doItem(3, "vl_outros_tributos_est"), "0");

    EXPECT_EQ(caixa().venda.idNFComercio, nova);
    EXPECT_EQ(caixa().venda.itematual, 3);
    EXPECT_EQ(caixa().venda.total, Currency::fromDouble(27.90 + 21.90 + 1.50));
    EXPECT_EQ(tela.bobina.value(1), AlinhaEsquerda(QString(13, u' ') + "CUPOM FISCAL", 35));
}

TEST_F(OperacoesGravadas, FalhaNoMeioDaCopiaNaoDeixaNadaNoBanco)
{
    const int origem = vendaDeixadaAberta({1, 6, 3});
    const QString operacoes = valor("select count(*) from mov_nf_comercio");
    const QString todosOsItens = valor("select count(*) from mov_nf_comercio_item");
    falhaNoBanco("mov_nf_comercio_item",
                 QStringLiteral("new.no_item = 2 and new.id_nf_comercio <> %1").arg(origem));

    CopiaDeOperacao copia(servicos(), tela);
    const QString aviso =
        recusa([&] { copia.copia(copia.confere(QString::number(origem)), [](int) {}); });
    EXPECT_TRUE(aviso.startsWith("A cópia da operação não foi gravada; o banco de dados ficou como "
                                 "estava."))
        << aviso.toStdString();
    EXPECT_EQ(valor("select count(*) from mov_nf_comercio"), operacoes);
    EXPECT_EQ(valor("select count(*) from mov_nf_comercio_item"), todosOsItens);
    EXPECT_EQ(caixa().venda.idNFComercio, 0);

    // o caixa segue: a venda seguinte grava normalmente
    executa("drop trigger t_falha_teste");
    RegistroDeItem registro(servicos(), tela);
    EXPECT_TRUE(teste::Registra(registro, CodigoDeBarrasDemo(1)));
}

TEST_F(OperacoesGravadas, CopiaRecusaSoONumeroQueNaoAchaOuDeOutroModelo)
{
    executa("update mov_nf_comercio set id_situacao_orcamento = -2 where id_nf_comercio = 31");
    CopiaDeOperacao copia(servicos(), tela);
    EXPECT_EQ(copia.confere("31"), PedidoDoDia); // recebida ainda se copia
    EXPECT_EQ(recusa([&] { copia.confere("998"); }), "Nº de Controle não encontrado.");
    EXPECT_EQ(recusa([&] { copia.confere(""); }), "Informe o número de controle.");
    executa("update mov_nf_comercio set id_nat_operacao = 9 where id_nf_comercio = 31");
    EXPECT_EQ(recusa([&] { copia.confere("31"); }), "Nº de Controle inválido.");
}

TEST_F(OperacoesGravadas, RecebimentoConfirmadoUmaVezSo)
{
    RecebimentoDaOperacao recebimento(servicos());
    const OperacaoGravada op = recebimento.confere("31");
    EXPECT_EQ(op.id, PedidoDoDia);
    recebimento.confirma(op);
    EXPECT_EQ(daOperacao(PedidoDoDia, "id_situacao_orcamento"), "-2");
    EXPECT_EQ(recusa([&] { recebimento.confere("31"); }), "Recebimento já confirmado.");
    EXPECT_EQ(recusa([&] { recebimento.confere("3 1"); }),
              "O Nº de Controle tem só números: o código curto do dia (até 3 dígitos) ou o "
              "número da operação.");
}

// Dois caixas com o mesmo documento: o outro confirma entre a conferência e a gravação deste.
TEST_F(OperacoesGravadas, RecebimentoConfirmadoPorOutroCaixaNoMeioEAvisado)
{
    RecebimentoDaOperacao recebimento(servicos());
    const OperacaoGravada op = recebimento.confere("31");
    executa("update mov_nf_comercio set id_situacao_orcamento = -2 where id_nf_comercio = 31");
    EXPECT_EQ(recusa([&] { recebimento.confirma(op); }), "Recebimento já confirmado.");
}

TEST_F(OperacoesGravadas, FalhaNaGravacaoDoRecebimentoAvisaENaoMuda)
{
    falhaNoBanco("mov_nf_comercio", "new.id_situacao_orcamento = -2");
    RecebimentoDaOperacao recebimento(servicos());
    const OperacaoGravada op = recebimento.confere("31");
    EXPECT_EQ(recusa([&] { recebimento.confirma(op); }),
              "Ocorreu um problema na atualização. Entre em contato com o administrador do "
              "sistema.");
    EXPECT_EQ(daOperacao(PedidoDoDia, "id_situacao_orcamento"), "-1");
}

// O cancelamento: itens apagados, valores zerados, situação 4 com o motivo, a cobrança que um
// fechamento interrompido deixou apagada, o evento 5 e a tela vazia; a impressora não é tocada.
TEST_F(OperacoesGravadas, CancelamentoComMotivoZeraApagaERegistra)
{
    abertura().carrega(PedidoDoDia);
    executa("insert into mov_financeiro (id_financeiro, id_nf_comercio, id_empresa, id_pessoa, "
            "no_documento, dt_emissao, dt_vencto, vl_documento, id_tp_pagto, id_tp_mov_financ, "
            "id_motivo_financ, id_centro_custo) values (9002, 31, 1, 2, '31/A', '2026-12-10', "
            "'2026-12-10', 10, 1, 1, 1, 1)");
    const QString papel = p.bobinaDaImpressora();
    CancelamentoDoDocumento cancelamento(servicos(), tela);
    EXPECT_EQ(recusa([&] { cancelamento.cancela(0); }), "Informe o motivo do cancelamento.");
    EXPECT_EQ(daOperacao(PedidoDoDia, "id_st_nf"), "1");

    p.mensagens.limpa();
    cancelamento.cancela(2);
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(daOperacao(PedidoDoDia, "id_st_nf"), "4");
    EXPECT_EQ(daOperacao(PedidoDoDia, "id_motivo_cancel_nfe"), "2");
    EXPECT_EQ(daOperacao(PedidoDoDia, "vl_total_nf"), "0");
    EXPECT_EQ(daOperacao(PedidoDoDia, "vl_produtos"), "0");
    EXPECT_EQ(itens(PedidoDoDia), 0);
    EXPECT_EQ(valor("select count(*) from mov_financeiro where id_nf_comercio = 31"), "0");
    EXPECT_EQ(valor("select count(*) from mov_log_controle where id_log_evento = 5 and "
                    "id_log_registro = 31"),
              "1");
    EXPECT_EQ(caixa().venda.idNFComercio, 0);
    EXPECT_TRUE(tela.bobina.isEmpty());
    EXPECT_EQ(p.bobinaDaImpressora(), papel);
    // uma venda nova começa logo
    RegistroDeItem registro(servicos(), tela);
    EXPECT_TRUE(teste::Registra(registro, CodigoDeBarrasDemo(1)))
        << p.mensagens.textos().join('|').toStdString();
    EXPECT_GT(caixa().venda.idNFComercio, PedidoDoDia);
}

TEST_F(OperacoesGravadas, FalhaNoMeioDoCancelamentoDeixaAOperacaoComoEstava)
{
    abertura().carrega(PedidoDoDia);
    const int antes = itens(PedidoDoDia);
    ASSERT_GT(antes, 0);
    falhaNoBanco("mov_nf_comercio", "new.id_st_nf = 4");
    CancelamentoDoDocumento cancelamento(servicos(), tela);
    const QString aviso = recusa([&] { cancelamento.cancela(1); });
    EXPECT_TRUE(aviso.startsWith("O cancelamento não foi gravado; a operação ficou como estava."))
        << aviso.toStdString();
    EXPECT_EQ(itens(PedidoDoDia), antes);
    EXPECT_EQ(daOperacao(PedidoDoDia, "id_st_nf"), "1");
    EXPECT_EQ(caixa().venda.idNFComercio, PedidoDoDia); // a venda segue na tela
}

// Dois caixas na mesma operação: o que chega depois de o outro fechar ou começar a fechar não
// cancela, não registra e não imprime nada; a venda sai da tela dele.
TEST_F(OperacoesGravadas, OperacaoFechadaNoutroCaixaNaoECanceladaNemRecebeItens)
{
    abertura().carrega(PedidoDoDia);
    const int antes = itens(PedidoDoDia);
    executa("update mov_nf_comercio set id_st_nf = 3 where id_nf_comercio = 31");
    CancelamentoDoDocumento cancelamento(servicos(), tela);
    EXPECT_EQ(recusa([&] { cancelamento.cancela(1); }),
              "Esta operação já foi fechada.\rA venda foi retirada desta tela.");
    EXPECT_EQ(daOperacao(PedidoDoDia, "id_st_nf"), "3");
    EXPECT_EQ(itens(PedidoDoDia), antes);
    EXPECT_EQ(caixa().venda.idNFComercio, 0);

    abertura().carrega(PedidoDoDia); // como se tivesse sido aberta antes de o outro fechar
    p.mensagens.limpa();
    RegistroDeItem registro(servicos(), tela);
    EXPECT_FALSE(teste::Registra(registro, CodigoDeBarrasDemo(1)));
    EXPECT_EQ(p.mensagens.textos().join('|'),
              "Esta operação já foi fechada.\rA venda foi retirada desta tela.");
    EXPECT_EQ(itens(PedidoDoDia), antes);
}

TEST_F(OperacoesGravadas, OperacaoSendoFechadaNoutraImpressoraNaoSaiNoutroCupom)
{
    abertura().carrega(PedidoDoDia);
    const Currency total = caixa().venda.total;
    executa("update mov_nf_comercio set nr_nota_fiscal = 77, no_pdv_serie = 'OUTRA IMPRESSORA' "
            "where id_nf_comercio = 31");
    const int cooAntes = ecf::Motor(p.pastaImpressora.path()).estado().coo;
    EXPECT_FALSE(teste::Fecha(servicos(), tela, teste::FechamentoSimples(servicos(), total)));
    EXPECT_EQ(p.mensagens.textos().join('|'),
              "Esta operação está sendo fechada em outro caixa.\rA venda foi retirada desta tela.");
    EXPECT_EQ(ecf::Motor(p.pastaImpressora.path()).estado().coo, cooAntes);
    EXPECT_EQ(daOperacao(PedidoDoDia, "nr_nota_fiscal"), "77");
    EXPECT_EQ(daOperacao(PedidoDoDia, "no_pdv_serie"), "OUTRA IMPRESSORA");
    EXPECT_EQ(caixa().venda.idNFComercio, 0);
}

// Os dois fecham ao mesmo tempo: o outro caixa segura a linha com o diário do fechamento dele;
// este espera, vê o registro preso, e "Repetir" (com o outro já confirmado) o avisa sem cupom.
TEST_F(OperacoesGravadas, DoisCaixasFechandoAMesmaOperacaoUmImprimeOOutroEAvisado)
{
    abertura().carrega(PedidoDoDia);
    const Currency total = caixa().venda.total;
    caixa().conexao.IBD_Teste.setLockTimeout(1);
    caixa().conexao.IBTransaction1.commit(); // a próxima transação já nasce com o prazo

    fb::Database outroCaixa;
    outroCaixa.connect(p.banco.caminho(), teste::Usuario, teste::Senha);
    fb::Transaction dele(outroCaixa);
    fb::Query diario(outroCaixa, dele);
    diario.setSql("update mov_nf_comercio set nr_nota_fiscal = 78, no_pdv_serie = 'OUTRA "
                  "IMPRESSORA' where id_nf_comercio = 31");
    diario.execSQL();
    p.janelasGravadas.antesDeResponder = [&] { dele.commit(); };
    p.janelasGravadas.responde(Resposta::Repetir);
    const int cooAntes = ecf::Motor(p.pastaImpressora.path()).estado().coo;

    EXPECT_FALSE(teste::Fecha(servicos(), tela, teste::FechamentoSimples(servicos(), total)));
    EXPECT_EQ(p.janelasGravadas.falhasDoBanco, QStringList{FalhasDoBanco::MensagemRegistroPreso});
    EXPECT_EQ(p.mensagens.textos().join('|'),
              "Esta operação está sendo fechada em outro caixa.\rA venda foi retirada desta tela.");
    EXPECT_EQ(ecf::Motor(p.pastaImpressora.path()).estado().coo, cooAntes);
    EXPECT_EQ(daOperacao(PedidoDoDia, "nr_nota_fiscal"), "78");
}
