// Um dia inteiro do caixa, e o seguinte, e o outro, com a impressora emulada de verdade: vendas de
// produtos variados (uma com desconto, uma com a regra do ICMS pelo dia), o papel que acaba no
// meio do cupom, uma queda com o cupom já fechado (SIGKILL num processo próprio) e a conferência
// da abertura seguinte, a leitura X e a redução Z; no dia seguinte uma venda sem redução, e na
// manhã depois dela o fechamento recusado com o aviso e nada numerado, a redução esquecida e a
// venda fechada. A cada passo a impressora e o banco dizem o mesmo: cada cupom fechado tem uma
// operação fechada só, com o total dele, e nenhuma operação fica aberta com número; a cada
// redução, o bruto e os totalizadores da impressora são os do banco. Os números de cada dia saem
// numa tabela.
#include "CaixaTeste.h"
#include "DadosDemo.h"
#include "DiaFiscal.h"
#include "DiarioDoFechamento.h"
#include "FechamentoNoProcesso.h"
#include "FechamentoSimples.h"
#include "Motor.h"
#include "PassosDaVenda.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <iostream>
#include <map>

using teste::CaixaTeste;

namespace
{

struct Caminho {
    const char* nome;
    int modelo;
};

void PrintTo(const Caminho& c, std::ostream* os)
{
    *os << c.nome;
}

// Um documento do arquivo da impressora emulada (o que a fita-detalhe guarda de cada um).
struct Documento {
    int coo = 0;
    QString tipo; // "CF", "CC", "CANC", "LX", "RZ"
    ecf::Centavos total = 0;
};

QString Reais(ecf::Centavos c)
{
    return QStringLiteral("%1%2,%3")
        .arg(c < 0 ? "-" : "")
        .arg(std::abs(c) / 100)
        .arg(std::abs(c) % 100, 2, 10, QLatin1Char('0'));
}

class DiaDoCaixa : public CaixaTeste, public ::testing::WithParamInterface<Caminho>
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        abreOCaixa();
        for (const char* a : {"1800", "1200", "0700", "2500", "0000"})
            caixa().biblioteca()->ProgramaAliquota(a, 0);
        serie = impressora().numeroSerie;
    }
    // O que a abertura do programa faz antes da primeira venda: o modelo do caixa e a
    // conferência da impressora com o banco e o diário.
    void abreOCaixa()
    {
        caixa().configuracoes.iModeloImpressora = GetParam().modelo;
        caixa().venda.primeiravenda = true;
        p.mensagens.limpa();
        FechamentoDaVenda(servicos(), tela, {}).IniciaImpressora();
    }

    int registra(std::initializer_list<int> produtos)
    {
        RegistroDeItem registro(servicos(), tela);
        for (int produto : produtos)
            if (!teste::Registra(registro, CodigoDeBarrasDemo(produto)))
                ADD_FAILURE() << "o produto " << produto << " não foi registrado: "
                              << p.mensagens.textos().join('|').toStdString();
        return caixa().venda.idNFComercio;
    }
    // F11 na venda da tela, pago o líquido.
    bool fecha(Currency desconto = Currency())
    {
        const Currency preco = caixa()
                                   .dm
                                   .UmValor(QStringLiteral("select sum(vl_total) from "
                                                           "mov_nf_comercio_item where "
                                                           "id_nf_comercio = %1")
                                                .arg(caixa().venda.idNFComercio))
                                   .toCurrency();
        return teste::Fecha(servicos(), tela,
                            teste::FechamentoSimples(servicos(), preco, desconto));
    }
    // O fechamento num processo próprio, morto com SIGKILL logo depois de o cupom fechar na
    // impressora; depois, a abertura seguinte do programa.
    void fechaEMorreDepoisDoCupom(int id)
    {
        ecf::Falhas f;
        f.trava = QStringLiteral("FechaCupom");
        f.travaDepois = true;
        ecf::Motor(p.pastaImpressora.path()).defineFalhas(f);
        p.caixa.reset(); // o banco embutido e a impressora ficam para o outro processo
        ASSERT_NO_FATAL_FAILURE(teste::FechaNumProcessoEMorreNaTrava(p, id, GetParam().modelo));
        ecf::Motor(p.pastaImpressora.path()).defineFalhas({});
        p.novoCaixa();
        montaCaixa();
    }

    void amanhece()
    {
        const QDateTime amanha = p.relogio.agora().addDays(1);
        p.relogio.ajusta(amanha);
        ecf::Motor(p.pastaImpressora.path()).ajustaRelogio(amanha);
    }
    ecf::Estado impressora() const { return ecf::Motor(p.pastaImpressora.path()).estado(); }

    // Os documentos que a impressora emitiu até agora, na ordem.
    std::vector<Documento> documentos() const
    {
        QFile f(QDir(p.pastaImpressora.path()).filePath("documentos.txt"));
        std::vector<Documento> lista;
        if (!f.open(QIODevice::ReadOnly))
            return lista;
        for (const QString& linha : QString::fromLatin1(f.readAll()).split('\n')) {
            const QStringList c = linha.trimmed().split(';');
            if (c.size() >= 5)
                lista.push_back({c[2].toInt(), c[3], c[4].toLongLong()});
        }
        return lista;
    }
    // Os cupons fechados e não cancelados: o cancelamento do último cupom é o documento logo
    // depois dele.
    std::vector<Documento> cuponsFechados() const
    {
        const std::vector<Documento> docs = documentos();
        std::vector<Documento> cupons;
        for (size_t i = 0; i < docs.size(); ++i)
            if (docs[i].tipo == "CF" && (i + 1 == docs.size() || docs[i + 1].tipo != "CANC"))
                cupons.push_back(docs[i]);
        return cupons;
    }

    ecf::Centavos centavos(const QString& expressao, const QString& resto)
    {
        return valor(QStringLiteral("select cast(coalesce(%1, 0) * 100 as bigint) %2")
                         .arg(expressao, resto))
            .toLongLong();
    }

    // A impressora e o banco dizem o mesmo: cada cupom fechado é de uma operação fechada só,
    // com o número, a série e o total dele; nenhuma outra operação desta impressora está
    // fechada, e nenhuma ficou aberta com número.
    void confere(const char* passo)
    {
        SCOPED_TRACE(passo);
        const std::vector<Documento> cupons = cuponsFechados();
        for (const Documento& cupom : cupons) {
            const QString desta = QStringLiteral("from mov_nf_comercio where id_st_nf = 3 and "
                                                 "nr_nota_fiscal = %1 and no_pdv_serie = '%2'")
                                      .arg(cupom.coo)
                                      .arg(serie);
            EXPECT_EQ(valor("select count(*) " + desta), "1") << "cupom " << cupom.coo;
            EXPECT_EQ(centavos("max(vl_total_nf)", desta), cupom.total) << "cupom " << cupom.coo;
        }
        EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_nf_comercio where id_st_nf = 3 "
                                       "and no_pdv_serie = '%1'")
                            .arg(serie))
                      .toULongLong(),
                  cupons.size());
        EXPECT_EQ(valor("select list(id_nf_comercio || ':' || nr_nota_fiscal) from "
                        "mov_nf_comercio where id_st_nf = 1 and nr_nota_fiscal > 0"),
                  "");
    }
    // Fim do dia: o diário não guarda nada.
    void confereDiarioVazio()
    {
        const QString pasta = DiarioDoFechamento::pastaAoLadoDe(p.caminhoExecutavel());
        EXPECT_TRUE(DiarioDoFechamento(pasta).entradas().empty());
        EXPECT_EQ(QDir(pasta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // Os totalizadores da redução como o registro do dia os grava: por alíquota ("1800") e
    // F, I, N, CANC, DESC pela biblioteca; o componente junta as alíquotas em "T" e não grava
    // cancelamentos nem descontos.
    std::map<QString, ecf::Centavos> totaisDaReducao(const ecf::DadosReducao& z) const
    {
        std::map<QString, ecf::Centavos> t;
        const bool componente = GetParam().modelo == 88;
        for (const ecf::Aliquota& a : z.aliquotas)
            if (!a.iss && a.total > 0)
                t[componente ? QStringLiteral("T")
                             : QStringLiteral("%1").arg(a.valor, 4, 10, QLatin1Char('0'))] +=
                    a.total;
        const std::pair<const char*, ecf::Centavos> outras[] = {
            {"F", z.substituicao}, {"I", z.isencao}, {"N", z.naoTributado}};
        for (const auto& [situacao, total] : outras)
            if (total > 0)
                t[situacao] = total;
        if (!componente) {
            if (z.cancelamentos > 0)
                t["CANC"] = z.cancelamentos;
            if (z.descontos > 0)
                t["DESC"] = z.descontos;
        }
        return t;
    }

    // A redução que acabou de sair contra as vendas fechadas no intervalo de COO dela e o
    // registro do dia no banco; a tabela do dia vai para a saída do teste.
    void confereReducao(const QDate& dia)
    {
        SCOPED_TRACE(dia.toString("dd/MM/yyyy").toStdString());
        const ecf::Estado e = impressora();
        ASSERT_TRUE(e.ultimaReducao.has_value());
        const ecf::DadosReducao& z = *e.ultimaReducao;
        EXPECT_EQ(z.dia, dia);
        const QString vendas = QStringLiteral("from mov_nf_comercio where id_st_nf = 3 and "
                                              "no_pdv_serie = '%1' and nr_nota_fiscal between "
                                              "%2 and %3")
                                   .arg(serie)
                                   .arg(z.cooInicial)
                                   .arg(z.cooFinal);
        const ecf::Centavos totalNf = centavos("sum(vl_total_nf)", vendas);
        const ecf::Centavos descontos = centavos("sum(vl_desconto)", vendas);
        const QString doResumo = QStringLiteral("from mov_pdv_resumo where no_reducao_z = %1 and "
                                                "no_pdv_serie = '%2'")
                                     .arg(z.crz)
                                     .arg(serie);
        const ecf::Centavos brutaDoResumo = centavos("max(vl_venda_bruta)", doResumo);

        EXPECT_GT(totalNf, 0);
        EXPECT_EQ(z.vendaBruta, totalNf + descontos);
        EXPECT_EQ(z.vendaLiquida(), totalNf);
        EXPECT_EQ(valor("select count(*) " + doResumo), "1");
        EXPECT_EQ(brutaDoResumo, z.vendaBruta);
        EXPECT_EQ(valor("select max(dt_emissao) " + doResumo), dia.toString("dd/MM/yyyy"));
        EXPECT_EQ(valor("select max(no_contador_inicial) " + doResumo).toInt(), z.cooInicial);
        EXPECT_EQ(valor("select max(no_contador_final) " + doResumo).toInt(), z.cooFinal);

        const QString dosTributos = QStringLiteral("from mov_pdv_tributos where dt_emissao = "
                                                   "'%1' and no_pdv_serie = '%2'")
                                        .arg(dia.toString("yyyy-MM-dd"), serie);
        const std::map<QString, ecf::Centavos> totais = totaisDaReducao(z);
        EXPECT_EQ(valor("select count(distinct cd_situacao_trib) " + dosTributos).toULongLong(),
                  totais.size());

        std::cout << qPrintable(
            QStringLiteral("\nModelo %1, dia %2: redução Z nº %3, COO %4 a %5\n")
                .arg(GetParam().modelo)
                .arg(dia.toString("dd/MM/yyyy"))
                .arg(z.crz)
                .arg(z.cooInicial)
                .arg(z.cooFinal));
        const auto linha = [](const QString& rotulo, const QString& a, const QString& b = {},
                              const QString& c = {}) {
            const QString texto =
                QStringLiteral("%1 %2 %3 %4").arg(rotulo, -30).arg(a, 12).arg(b, 18).arg(c, 15);
            std::cout << "  " << qPrintable(texto.trimmed()) << '\n';
        };
        linha("bruto da impressora", Reais(z.vendaBruta));
        linha("descontos da impressora", Reais(z.descontos));
        linha("líquido da impressora", Reais(z.vendaLiquida()));
        linha("soma VL_TOTAL_NF (fechadas)", Reais(totalNf));
        linha("soma VL_DESCONTO (fechadas)", Reais(descontos));
        linha("MOV_PDV_RESUMO.VL_VENDA_BRUTA", Reais(brutaDoResumo));
        linha("situação", "impressora", "MOV_PDV_TRIBUTOS", "itens (bruto)");
        const std::map<QString, ecf::Centavos> dosItens = itensPorSituacao(vendas);
        for (const auto& [situacao, total] : totais) {
            const ecf::Centavos gravado = centavos(
                "sum(vl_acumulado)",
                QStringLiteral("%1 and cd_situacao_trib = '%2'").arg(dosTributos, situacao));
            EXPECT_EQ(gravado, total) << situacao.toStdString();
            const auto item = dosItens.find(situacao);
            linha("  " + situacao, Reais(total), Reais(gravado),
                  item != dosItens.end() ? Reais(item->second) : QString());
        }
        std::cout.flush();
        // Sem desconto nem cancelamento, cada totalizador é a soma dos itens que o banco
        // classifica nele (com desconto, a impressora o rateia entre os itens).
        if (z.descontos == 0 && z.cancelamentos == 0)
            EXPECT_EQ(dosItens, totais);
    }

    // O bruto dos itens das vendas dadas por totalizador da impressora, pela situação e
    // alíquota que o banco guardou em cada item: CST 00, 10 e 20 na alíquota; 30, 40, 41 e 50
    // isentos; 51 e 90 não tributados; 60 e 70 substituição.
    std::map<QString, ecf::Centavos> itensPorSituacao(const QString& vendas)
    {
        const QString aliquota =
            GetParam().modelo == 88
                ? QStringLiteral("'T'")
                : QStringLiteral("lpad(cast(cast(i.po_aliq_icms * 100 as integer) as "
                                 "varchar(4)), 4, '0')");
        const QString situacao =
            QStringLiteral("case substring(i.cd_situacao_tributaria from 2 for 2) when '00' "
                           "then %1 when '10' then %1 when '20' then %1 when '60' then 'F' when "
                           "'70' then 'F' when '51' then 'N' when '90' then 'N' when '30' then "
                           "'I' when '40' then 'I' when '41' then 'I' when '50' then 'I' else "
                           "'?' || coalesce(i.cd_situacao_tributaria, '') end")
                .arg(aliquota);
        const QString texto = valor(
            QStringLiteral("select list(s || '=' || v, ' ') from (select s, cast(sum(t) * 100 as "
                           "bigint) v from (select %1 s, i.vl_total t from mov_nf_comercio_item "
                           "i where i.id_nf_comercio in (select id_nf_comercio %2)) group by s)")
                .arg(situacao, vendas));
        std::map<QString, ecf::Centavos> porSituacao;
        for (const QString& par : texto.split(' ', Qt::SkipEmptyParts))
            porSituacao[par.section('=', 0, 0)] = par.section('=', 1).toLongLong();
        return porSituacao;
    }

    QString daOperacao(int id, const char* coluna)
    {
        return valor(QStringLiteral("select %1 from mov_nf_comercio where id_nf_comercio = %2")
                         .arg(QLatin1String(coluna))
                         .arg(id));
    }

    QString serie;
};

} // namespace

TEST_P(DiaDoCaixa, ImpressoraEBancoDizemOMesmoDoPrimeiroCupomAUltimaReducao)
{
    const QDate primeiro = p.relogio.hoje();

    // café (18 %), leite (isento) e água (substituição)
    registra({1, 6, 7});
    ASSERT_TRUE(fecha()) << p.mensagens.textos().join('|').toStdString();
    confere("primeira venda");

    // arroz, óleo e detergente com R$ 2,00 de desconto; o papel acaba no segundo item, a bobina
    // é trocada e Repetir continua o mesmo cupom
    const int comDesconto = registra({3, 5, 15});
    ecf::Falhas papel;
    papel.papelAcabaEm = QStringLiteral("VendeItem");
    papel.papelAcabaNaChamada = 2;
    ecf::Motor(p.pastaImpressora.path()).defineFalhas(papel);
    p.janelasGravadas.antesDeResponder = [&] {
        ecf::Motor(p.pastaImpressora.path()).defineFalhas({});
    };
    p.janelasGravadas.responde(JanelasDaImpressora::Resposta::Repetir);
    ASSERT_TRUE(fecha(Currency::fromInteiro(2))) << p.mensagens.textos().join('|').toStdString();
    p.janelasGravadas.antesDeResponder = nullptr;
    ASSERT_EQ(p.janelasGravadas.cuponsInterrompidos.size(), 1);
    EXPECT_TRUE(p.janelasGravadas.cuponsInterrompidos[0].startsWith(
        QString::fromUtf8("Fim de papel: troque a bobina e tecle Repetir.")));
    const QString bobina = p.bobinaDaImpressora();
    for (const char* item : {"ARROZ TIPO 1", "OLEO DE SOJA", "DETERGENTE NEUTRO"})
        EXPECT_EQ(bobina.count(QLatin1String(item)), 1) << item;
    EXPECT_EQ(daOperacao(comDesconto, "id_st_nf"), "3");
    EXPECT_EQ(
        centavos("vl_desconto",
                 QStringLiteral("from mov_nf_comercio where id_nf_comercio = %1").arg(comDesconto)),
        200);
    confere("papel no fim e Repetir");

    // camiseta (a regra do ICMS pelo dia: 12 %) e lâmpada; a queda vem com o cupom fechado e a
    // abertura seguinte conclui a venda com os tributos do cupom
    const int daQueda = registra({18, 17});
    ASSERT_NO_FATAL_FAILURE(fechaEMorreDepoisDoCupom(daQueda));
    abreOCaixa();
    EXPECT_FALSE(caixa().venda.primeiravenda) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(daOperacao(daQueda, "id_st_nf"), "3");
    EXPECT_EQ(valor(QStringLiteral("select po_aliq_icms || '/' || trim(cd_situacao_tributaria) "
                                   "from mov_nf_comercio_item where id_nf_comercio = %1 and "
                                   "id_produto = 18")
                        .arg(daQueda)),
              "12.00/000");
    for (const QString& texto : p.mensagens.textos())
        EXPECT_FALSE(texto.contains(QString::fromUtf8("não possui Regra"))) << texto.toStdString();
    confere("queda depois do cupom fechado e a conferência da abertura");

    // a venda seguinte fecha com o seu cupom (pão de forma, isento)
    registra({25});
    ASSERT_TRUE(fecha()) << p.mensagens.textos().join('|').toStdString();
    confere("venda depois da queda");

    // a queda trocou o caixa: o fim do dia é do caixa aberto depois dela
    DiaFiscal fiscal(servicos());
    fiscal.LeituraX();
    confere("leitura X");
    fiscal.ReducaoZ();
    confere("redução Z");
    confereReducao(primeiro);
    confereDiarioVazio();

    // o dia seguinte: uma venda, e a redução fica esquecida
    amanhece();
    const QDate segundo = p.relogio.hoje();
    registra({1, 18, 4});
    ASSERT_TRUE(fecha()) << p.mensagens.textos().join('|').toStdString();
    confere("venda do segundo dia");
    confereDiarioVazio();

    // a manhã seguinte: o fechamento é recusado com o aviso, e nada é numerado nem impresso
    amanhece();
    const QDate terceiro = p.relogio.hoje();
    const int daManha = registra({20, 6});
    const int cooAntes = impressora().coo;
    p.mensagens.limpa();
    EXPECT_FALSE(fecha());
    ASSERT_FALSE(p.mensagens.textos().isEmpty());
    EXPECT_TRUE(p.mensagens.textos().last().startsWith(
        QString::fromUtf8("A Redução Z de %1 está pendente: faça-a em Outras Funções (F9, 2).")
            .arg(segundo.toString("dd/MM/yyyy"))))
        << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(impressora().coo, cooAntes);
    EXPECT_EQ(caixa().venda.idNFComercio, daManha);
    EXPECT_EQ(daOperacao(daManha, "coalesce(nr_nota_fiscal, 0) || '/' || id_st_nf || '/' || "
                                  "coalesce(no_pdv_serie, '')"),
              "0/1/");
    confere("fechamento recusado pela redução esquecida");

    fiscal.ReducaoZ(); // a de ontem
    confere("redução esquecida");
    confereReducao(segundo);
    p.mensagens.limpa();
    ASSERT_TRUE(fecha()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(daOperacao(daManha, "id_st_nf"), "3");
    confere("venda da manhã depois da redução esquecida");

    fiscal.ReducaoZ();
    confere("redução do terceiro dia");
    confereReducao(terceiro);
    confereDiarioVazio();
}

INSTANTIATE_TEST_SUITE_P(Caminhos, DiaDoCaixa,
                         ::testing::Values(Caminho{"Biblioteca", 38}, Caminho{"Componente", 88}),
                         [](const auto& info) { return std::string(info.param.nome); });
