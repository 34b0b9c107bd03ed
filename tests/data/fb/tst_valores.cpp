// Tipos de coluna, nulos e texto: cada valor vai ao banco e volta igual.
#include "BancoTeste.h"
#include "Error.h"
#include "Query.h"
#include "UpdateSql.h"

using teste::ComBanco;

namespace
{

// Fixture that adds a `TIPOS` table with one column per tested type. `insere` binds only the named
// parameters it is given. `le` returns the open query for one `ID` on the same transaction, so
// rows inserted but not yet committed are visible.
class Valores : public ComBanco
{
protected:
    void SetUp() override
    {
        ComBanco::SetUp();
        banco.executeImmediate(*tr, "create table TIPOS (ID integer not null primary key, "
                                    "PEQUENO smallint, GRANDE bigint, DINHEIRO numeric(18,2), "
                                    "PRECO numeric(18,4), QUANTIDADE numeric(9,3), "
                                    "PERCENTUAL numeric(4,2), FRACAO double precision, "
                                    "LETRA char(3), NOME varchar(40), DIA date, MOMENTO timestamp, "
                                    "HORA time, TEXTO blob sub_type text)");
        // The table is committed in `SetUp`, so every test starts with it already in place.
        tr->commit();
    }

    // Parameters missing from `valores` are never set; `ParametroEsquecidoENulo` relies on them
    // reaching the row as null.
    void insere(const std::vector<std::pair<const char*, fb::Value>>& valores)
    {
        fb::Query q(banco, *tr);
        q.setSql("insert into TIPOS (ID, PEQUENO, GRANDE, DINHEIRO, PRECO, QUANTIDADE, PERCENTUAL, "
                 "FRACAO, LETRA, NOME, DIA, MOMENTO, HORA, TEXTO) values (:ID, :PEQUENO, :GRANDE, "
                 ":DINHEIRO, :PRECO, :QUANTIDADE, :PERCENTUAL, :FRACAO, :LETRA, :NOME, :DIA, "
                 ":MOMENTO, :HORA, :TEXTO)");
        for (const auto& [nome, valor] : valores)
            q.paramByName(nome).setValue(valor);
        q.execSQL();
    }

    // Returned on the heap, so the caller keeps the open cursor and can read several fields from
    // it.
    std::unique_ptr<fb::Query> le(int id)
    {
        auto q = std::make_unique<fb::Query>(banco, *tr);
        q->setSql("select * from TIPOS where ID = :ID");
        q->paramByName("ID").setAsInteger(id);
        q->open();
        return q;
    }
};

} // namespace

TEST_F(Valores, CadaTipoDeColunaVaiEVoltaIgual)
{
    // The 123 milliseconds check that the timestamp keeps sub-second precision on the way back.
    const QDateTime momento(QDate(2026, 12, 12), QTime(17, 45, 30, 123));
    insere({{"ID", 1},
            {"PEQUENO", -32000},
            {"GRANDE", int64_t(9007199254740993)},
            {"DINHEIRO", Currency::fromDouble(1234567890123.45)},
            {"PRECO", Currency::fromEscalado(199999)},
            {"QUANTIDADE", Currency::fromDouble(-2.125)},
            {"PERCENTUAL", Currency::fromDouble(17.5)},
            {"FRACAO", 0.1},
            {"LETRA", "AB"},
            {"NOME", "JOÃO D'ÁVILA € ção"},
            {"DIA", QDate(1858, 11, 17)},
            {"MOMENTO", momento},
            {"HORA", QTime(23, 59, 59)},
            {"TEXTO", QString("Linha 1 com acentuação\nLinha 2: ") + QString(70000, u'x')}});
    auto q = le(1);
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName("PEQUENO").asInteger(), -32000);
    EXPECT_EQ(q->fieldByName("GRANDE").asInt64(), 9007199254740993);
    EXPECT_EQ(q->fieldByName("DINHEIRO").asCurrency(), Currency::fromDouble(1234567890123.45));
    EXPECT_EQ(q->fieldByName("PRECO").asCurrency().escalado(), 199999);
    EXPECT_EQ(q->fieldByName("QUANTIDADE").asCurrency(), Currency::fromDouble(-2.125));
    EXPECT_EQ(q->fieldByName("PERCENTUAL").asDouble(), 17.5);
    EXPECT_EQ(q->fieldByName("FRACAO").asDouble(), 0.1);
    EXPECT_EQ(q->fieldByName("LETRA").asString(), "AB"); // CHAR volta sem os brancos finais
    EXPECT_EQ(q->fieldByName("NOME").asString(), QString::fromUtf8("JOÃO D'ÁVILA € ção"));
    EXPECT_EQ(q->fieldByName("DIA").asDate(), QDate(1858, 11, 17));
    EXPECT_EQ(q->fieldByName("MOMENTO").asDateTime(), momento);
    EXPECT_EQ(q->fieldByName("HORA").asTime(), QTime(23, 59, 59));
    // The fixed prefix `"Linha 1 com acentuação\nLinha 2: "` has 32 characters, so the whole text
    // blob of more than 64K characters must come back.
    EXPECT_EQ(q->fieldByName("TEXTO").asString().size(), 70000 + 32);
    EXPECT_TRUE(q->fieldByName("TEXTO").asString().startsWith("Linha 1 com acentuação\n"));
}

// Cases land exactly on the half cent: 1.005 → 1.01, -1.005 → -1.01 (away from zero, not up),
// 1.0049 → 1.00.
TEST_F(Valores, DinheiroGravaComAsCasasDaColunaArredondandoParaLongeDoZero)
{
    const std::pair<double, double> casos[] = {
        {1.005, 1.01}, {-1.005, -1.01}, {1.0049, 1.00}, {2.675, 2.68}, {0.125, 0.13}};
    int id = 0;
    for (const auto& [valor, esperado] : casos) {
        insere({{"ID", ++id}, {"DINHEIRO", Currency::fromDouble(valor)}});
        EXPECT_EQ(le(id)->fieldByName("DINHEIRO").asCurrency(), Currency::fromDouble(esperado))
            << valor;
    }
}

TEST_F(Valores, DoubleComoParametroOuNoCampoGravaOMesmoNumero)
{
    const double casos[] = {1.005, -1.005, 2.675, 0.125, 1234.565, 0.1 + 0.2};
    fb::Query campo(banco, *tr);
    const fb::UpdateSql atualizacao = fb::UpdateSql::forTable("TIPOS", "ID", {"ID", "DINHEIRO"});
    campo.setUpdateObject(&atualizacao);
    // `where 0=1` opens an empty result, which still gives `append` the field layout of the two
    // columns.
    campo.setSql("select ID, DINHEIRO from TIPOS where 0=1");
    campo.open();
    int id = 100;
    for (const double valor : casos) {
        insere({{"ID", ++id}, {"DINHEIRO", valor}});
        campo.append();
        // Offsetting by 1000 keeps the field-written rows (1101–1106) apart from the
        // parameter-written ones (101–106).
        campo.fieldByName("ID").setAsInteger(id + 1000);
        campo.fieldByName("DINHEIRO").setAsDouble(valor);
        campo.post();
        // `applyUpdates` runs the `UpdateSql` insert for the posted row in `*tr`, so `le` sees it
        // at once.
        campo.applyUpdates();
        EXPECT_EQ(le(id)->fieldByName("DINHEIRO").asCurrency(),
                  le(id + 1000)->fieldByName("DINHEIRO").asCurrency())
            << valor;
    }
    // Row 101 holds the first case, 1.005, and must round away from zero to 1.01.
    EXPECT_EQ(le(101)->fieldByName("DINHEIRO").asCurrency(), Currency::fromDouble(1.01));
}

TEST_F(Valores, NumeroGrandeDemaisEErroENaoValorTrocado)
{
    // 10^17 centavos não cabem em numeric(18,2): o produto estouraria o inteiro de 64 bits
    EXPECT_THROW(insere({{"ID", 30}, {"DINHEIRO", int64_t(100000000000000000)}}), fb::Error);
    // A double far past the column's range is also an error, not a clamped value.
    EXPECT_THROW(insere({{"ID", 31}, {"DINHEIRO", 1e300}}), fb::Error);
    // um valor gravado por fora que não cabe no dinheiro de quatro casas do caixa
    banco.executeImmediate(*tr,
                           "insert into TIPOS (ID, DINHEIRO) values (32, 92233720368547758.07)");
    EXPECT_THROW(le(32)->fieldByName("DINHEIRO").asCurrency(), fb::Error);
}

TEST_F(Valores, ColunaSemPaginaDeCodigoEBlobBinarioVoltamIguais)
{
    banco.executeImmediate(*tr,
                           "create table CRUS (ID integer not null primary key, "
                           "SEM_PAGINA varchar(40) character set none, BINARIO blob sub_type 0)");
    tr->commitRetaining();
    QString bytes;
    // Each of the 256 values 0–255 appears once, and the same characters are expected back from
    // the binary blob.
    for (int i = 0; i < 256; ++i)
        bytes += QChar(i);
    const QString texto = QString::fromUtf8("AÇÃO € ção");
    fb::Query q(banco, *tr);
    q.setSql("insert into CRUS (ID, SEM_PAGINA, BINARIO) values (1, :SEM_PAGINA, :BINARIO)");
    q.paramByName("SEM_PAGINA").setAsString(texto);
    q.paramByName("BINARIO").setAsString(bytes);
    q.execSQL();
    fb::Query l(banco, *tr);
    l.setSql("select SEM_PAGINA, BINARIO from CRUS where ID = 1");
    l.open();
    EXPECT_EQ(l.fieldByName("SEM_PAGINA").asString(), texto);
    EXPECT_EQ(l.fieldByName("BINARIO").asString(), bytes);
}

// Every column left out comes back null, reads as an empty string, a default `Currency` or zero.
TEST_F(Valores, ParametroEsquecidoENulo)
{
    insere({{"ID", 7}});
    auto q = le(7);
    for (const char* campo : {"PEQUENO", "DINHEIRO", "LETRA", "NOME", "DIA", "MOMENTO", "TEXTO"}) {
        EXPECT_TRUE(q->fieldByName(campo).isNull()) << campo;
        EXPECT_EQ(q->fieldByName(campo).asString(), "") << campo;
    }
    EXPECT_EQ(q->fieldByName("DINHEIRO").asCurrency(), Currency());
    EXPECT_EQ(q->fieldByName("PEQUENO").asInteger(), 0);
}

TEST_F(Valores, TextoBrasileiroConverteParaAColunaNumerica)
{
    // A comma decimal and a dot decimal are both accepted, and `dd/MM/yyyy` gives 7 March. A
    // thousands separator in `1.234,56` is rejected.
    insere({{"ID", 8}, {"DINHEIRO", "1234,56"}, {"QUANTIDADE", "2.5"}, {"DIA", "07/03/2026"}});
    auto q = le(8);
    EXPECT_EQ(q->fieldByName("DINHEIRO").asCurrency(), Currency::fromDouble(1234.56));
    EXPECT_EQ(q->fieldByName("QUANTIDADE").asCurrency(), Currency::fromDouble(2.5));
    EXPECT_EQ(q->fieldByName("DIA").asDate(), QDate(2026, 3, 7));
    EXPECT_THROW(insere({{"ID", 9}, {"DINHEIRO", "1.234,56"}}), fb::Error);
}

// The rejected character must name `WIN1252` in the message, and the next insert on the same
// connection and transaction must still work.
TEST_F(Valores, CaractereForaDoWin1252EErroClaroENaoQuebraAConexao)
{
    try {
        insere({{"ID", 10}, {"NOME", "Café 中"}});
        FAIL() << "o caractere deveria ser recusado";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.message().contains("WIN1252")) << e.message().toStdString();
    }
    insere({{"ID", 11}, {"NOME", "Café"}});
    EXPECT_EQ(le(11)->fieldByName("NOME").asString(), "Café");
}

TEST_F(Valores, TextoLongoDemaisERecusado)
{
    // `varchar(40)` refuses 41 characters and `char(3)` refuses 4, while 40 two-byte characters
    // pass because the limit counts characters.
    EXPECT_THROW(insere({{"ID", 12}, {"NOME", QString(41, u'A')}}), fb::Error);
    EXPECT_THROW(insere({{"ID", 13}, {"LETRA", "ABCD"}}), fb::Error);
    insere({{"ID", 14}, {"NOME", QString(40, u'Ç')}}); // 40 caracteres, 80 bytes em UTF-8
    EXPECT_EQ(le(14)->fieldByName("NOME").asString(), QString(40, u'Ç'));
}

// Text bound as a parameter is compared as data: the quote-laden string matches no row, and
// `O'HARA` matches its one row.
TEST_F(Valores, AspasDigitadasNaoMudamOComando)
{
    insere({{"ID", 20}, {"NOME", "O'HARA"}});
    fb::Query q(banco, *tr);
    q.setSql("select count(*) from TIPOS where NOME = :NOME");
    q.paramByName("NOME").setAsString("x' or '1'='1");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 0);
    // The query is closed before the parameter changes so that `open` runs it again with the new
    // value.
    q.close();
    q.paramByName("NOME").setAsString("O'HARA");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}
