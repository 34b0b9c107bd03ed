/*
 * Fills an empty database with a repeatable demonstration data set for the cash register, and also
 * supplies the barcode and the configuration that point at those rows. GeraDadosDemo runs the
 * section functions inside one transaction and commits once at the end. The order matters:
 * referenced rows such as cities, ICMS groups, manufacturer persons, naturezas and plans are
 * written before the rows that cite them. Every row goes through Insersor, which prepares one
 * INSERT per table and column list and checks each row's value count against that list. One
 * fixed-seed generator is shared by produtos and operacoes, and operacoes reads back the product
 * prices written earlier in the same transaction.
 */
#include "DadosDemo.h"

#include "Database.h"
#include "Documentos.h"
#include "Statement.h"
#include "Transaction.h"

#include <QStringList>
#include <cmath>
#include <random>
#include <stdexcept>

using fb::Value;

namespace
{

// INSERT preparado uma vez para uma tabela e uma lista de colunas; cada chamada grava uma linha.
class Insersor
{
public:
    // Splits the space-separated column list and builds "insert into T (A, B) values (:A, :B)",
    // with one named parameter per column, then prepares it once in the given transaction. The
    // transaction is held by reference, so it must outlive this object, and every later row lands
    // in that same transaction.
    Insersor(fb::Database& banco, fb::Transaction& tr, const QString& tabela,
             const QString& colunas)
        : m_tr(tr)
    {
        // SkipEmptyParts drops the empty pieces that doubled or trailing spaces would otherwise
        // leave in the long column lists, so no blank column name reaches the SQL text.
        const QStringList nomes = colunas.split(u' ', Qt::SkipEmptyParts);
        QStringList parametros;
        for (const QString& n : nomes)
            parametros << u':' + n;
        // For "ID_PRODUTO QT_ESTOQUE_ATUAL" on CAD_PRODUTO_ESTOQUE the text becomes "insert into
        // CAD_PRODUTO_ESTOQUE (ID_PRODUTO, QT_ESTOQUE_ATUAL) values (:ID_PRODUTO,
        // :QT_ESTOQUE_ATUAL)". Callers therefore pass each row's values in the order of this
        // column list.
        m_comando = banco.prepare(tr, QStringLiteral("insert into %1 (%2) values (%3)")
                                          .arg(tabela, nomes.join(QStringLiteral(", ")),
                                               parametros.join(QStringLiteral(", "))));
        // Counts the names after splitting, so it equals the number of parameters in the prepared
        // text and can serve as the per-row check.
        m_colunas = static_cast<int>(nomes.size());
    }

    // Writes one row: values come in column-list order, with Value() standing for SQL null. The
    // vector is taken by value, so the calls below can pass braced lists directly.
    void operator()(std::vector<Value> valores)
    {
        // A row with too many or too few values throws std::logic_error before anything is sent. A
        // misaligned positional list, such as one of the 30-value naturezas, then stops generation
        // instead of shifting values into the wrong columns.
        if (static_cast<int>(valores.size()) != m_colunas)
            throw std::logic_error("número de valores diferente do de colunas");
        m_comando->run(m_tr, valores);
    }

private:
    // Borrowed, not owned: an Insersor must not outlive the transaction it was built with.
    fb::Transaction& m_tr;
    // The statement returned by prepare, one per Insersor and reused for every row it writes.
    std::shared_ptr<fb::Statement> m_comando;
    int m_colunas = 0;
};

// EAN-13 brasileiro: 789, empresa (4 dígitos), item (5 dígitos) e o verificador. Passados
// 99 999 itens a numeração segue no código de empresa seguinte.
QString ean13(int empresa, int item)
{
    // Adding item/100000 to the company code and keeping item % 100000 holds the twelve data
    // digits at exactly 3+4+5. With empresa 1234, item 7 gives "789123400007" and item 100000
    // gives "789123500000".
    const QString doze = QStringLiteral("789%1%2")
                             .arg(empresa + item / 100000, 4, 10, QLatin1Char('0'))
                             .arg(item % 100000, 5, 10, QLatin1Char('0'));
    int soma = 0;
    // Even positions weigh 1 and odd positions weigh 3. For "789123400007" the sum is
    // 7+24+9+3+2+9+4+0+0+0+0+21 = 79.
    for (int i = 0; i < 12; ++i)
        soma += doze.at(i).digitValue() * (i % 2 ? 3 : 1);
    // (10 - 79 % 10) % 10 = 1, so item 7 becomes "7891234000071". The outer % 10 turns a sum
    // ending in 0 into check digit 0 rather than 10.
    return doze + QString::number((10 - soma % 10) % 10);
}

QString cpf(int semente)
{
    // The multiplication and modulo bind before the addition. For seed 3: 3*7919 = 23757, which is
    // already below 876543, so the base is 123456000 + 23757 = 123479757. These nine digits go to
    // CompletaCPF.
    return CompletaCPF(
        QStringLiteral("%1").arg(123456000 + semente * 7919 % 876543, 9, 10, QLatin1Char('0')));
}

// ---------------------------------------------------------------- tabelas fixas

void tabelasFixas(fb::Database& b, fb::Transaction& tr)
{
    // Fixed lookup tables, keyed by the ids that the later sections and ConfiguracoesDemo refer
    // to.
    Insersor tributo(b, tr, "FIX_TRIBUT_ICMS", "ID_TRIBUT_ICMS DS_TRIBUT_ICMS");
    // Keyed by the CST number. The rules in regrasIcms cite ids 0, 10, 20, 40, 60 and 90 through
    // ID_TRIBUT_ICMS.
    const std::pair<int, const char*> csts[] = {
        {0, "00 - Tributada integralmente"},
        {10, "10 - Tributada e com cobrança do ICMS por substituição tributária"},
        {20, "20 - Com redução de base de cálculo"},
        {30, "30 - Isenta ou não tributada e com cobrança do ICMS por ST"},
        {40, "40 - Isenta"},
        {41, "41 - Não tributada"},
        {50, "50 - Suspensão"},
        {51, "51 - Diferimento"},
        {60, "60 - ICMS cobrado anteriormente por substituição tributária"},
        {70, "70 - Com redução de base de cálculo e cobrança do ICMS por ST"},
        {90, "90 - Outras"}};
    for (const auto& [id, ds] : csts)
        tributo({id, ds});

    Insersor origem(b, tr, "FIX_ORIGEM_MERC", "ID_ORIGEM_MERC DS_ORIGEM_MERC");
    const char* origens[] = {"0 - Nacional",
                             "1 - Estrangeira - Importação direta",
                             "2 - Estrangeira - Adquirida no mercado interno",
                             "3 - Nacional, conteúdo de importação superior a 40%",
                             "4 - Nacional, produzida conforme processos produtivos básicos",
                             "5 - Nacional, conteúdo de importação inferior ou igual a 40%",
                             "6 - Estrangeira - Importação direta, sem similar nacional",
                             "7 - Estrangeira - Mercado interno, sem similar nacional",
                             "8 - Nacional, conteúdo de importação superior a 70%"};
    // The bound 9 is the array length. Ids 0 to 8 equal the leading digit of each description, and
    // the products use ID_ORIGEM_MERC 0, 1 and 2.
    for (int i = 0; i < 9; ++i)
        origem({i, origens[i]});

    Insersor preco(b, tr, "FIX_TP_PRECO", "ID_TP_PRECO DS_TP_PRECO");
    const char* precos[] = {"Preço de compra", "Preço de custo",      "Preço mínimo",
                            "Preço máximo",    "Preço de atacado",    "Preço de venda (varejo)",
                            "Preço informado", "Preço por quantidade"};
    // Ids 1 to 8 follow array order, so 1 is the purchase price, 6 retail, 7 informed and 8 by
    // quantity. The naturezas choose among these through ID_TP_PRECO.
    for (int i = 0; i < 8; ++i)
        preco({i + 1, precos[i]});

    Insersor modelo(b, tr, "FIX_MODELO_DOC",
                    "ID_MODELO_DOC DS_MODELO_DOC VL_MARGEM_SUPERIOR ID_IMPRESSORA");
    modelo({2, "Nota Fiscal modelo 1/1A", 0.0, Value()});
    modelo({38, "Cupom Fiscal ECF - Bematech MP-20 FI II", 0.0, Value()});
    modelo({39, "Cupom Fiscal ECF - Bematech MP-2100 TH FI", 0.0, Value()});
    modelo({40, "Carnê de Pagamento", 0.0, Value()});
    // Only model 43 gets a top margin of 2.0 and a printer id, 1, the same value ConfiguracoesDemo
    // puts in iImpressoraPedidoOrcamento. Every other model keeps a null printer.
    modelo({43, "Pedido / Orçamento (impressora não fiscal)", 2.0, 1});
    modelo({88, "Cupom Fiscal ECF - componente ACBr", 0.0, Value()});

    Insersor civil(b, tr, "FIX_ESTADO_CIVIL", "ID_ESTADO_CIVIL DS_ESTADO_CIVIL");
    const char* civis[] = {"Solteiro(a)", "Casado(a)", "Divorciado(a)", "Viúvo(a)",
                           "União estável"};
    // Ids 1 to 5 in array order.
    for (int i = 0; i < 5; ++i)
        civil({i + 1, civis[i]});

    Insersor pagto(b, tr, "FIX_TP_PAGTO", "ID_TP_PAGTO DS_TP_PAGTO ST_USO_PDV ST_USO_VENDEDOR");
    // Payment type -4 (cash) is the one ConfiguracoesDemo and the single-installment operations
    // use, and 3 is used for installment plans. Boleto (5) is the only type marked not for use at
    // the PDV.
    pagto({-10, "Diversas Formas", "S", "N"});
    pagto({-6, "Cheque Pré-datado", "S", "S"});
    pagto({-5, "Cheque à Vista", "S", "S"});
    pagto({-4, "Dinheiro", "S", "S"});
    pagto({1, "Cartão de Crédito", "S", "S"});
    pagto({2, "Cartão de Débito", "S", "S"});
    pagto({3, "Crediário Loja", "S", "S"});
    pagto({4, "PIX", "S", "S"});
    pagto({5, "Boleto Bancário", "N", "S"});
}

// ---------------------------------------------------------------- lugares

void lugares(fb::Database& b, fb::Transaction& tr)
{
    Insersor estado(b, tr, "TAB_ESTADO", "SG_ESTADO NM_ESTADO PO_ALIQ_ICMS");
    const std::tuple<const char*, const char*, double> ufs[] = {{"AC", "Acre", 19},
                                                                {"AL", "Alagoas", 19},
                                                                {"AM", "Amazonas", 20},
                                                                {"AP", "Amapá", 18},
                                                                {"BA", "Bahia", 20.5},
                                                                {"CE", "Ceará", 20},
                                                                {"DF", "Distrito Federal", 20},
                                                                {"ES", "Espírito Santo", 17},
                                                                {"GO", "Goiás", 19},
                                                                {"MA", "Maranhão", 22},
                                                                {"MG", "Minas Gerais", 18},
                                                                {"MS", "Mato Grosso do Sul", 17},
                                                                {"MT", "Mato Grosso", 17},
                                                                {"PA", "Pará", 19},
                                                                {"PB", "Paraíba", 20},
                                                                {"PE", "Pernambuco", 20.5},
                                                                {"PI", "Piauí", 21},
                                                                {"PR", "Paraná", 19.5},
                                                                {"RJ", "Rio de Janeiro", 20},
                                                                {"RN", "Rio Grande do Norte", 18},
                                                                {"RO", "Rondônia", 19.5},
                                                                {"RR", "Roraima", 20},
                                                                {"RS", "Rio Grande do Sul", 17},
                                                                {"SC", "Santa Catarina", 17},
                                                                {"SE", "Sergipe", 19},
                                                                {"SP", "São Paulo", 18},
                                                                {"TO", "Tocantins", 20}};
    // Unpacks each tuple as abbreviation, name and ICMS rate, in the column order of TAB_ESTADO.
    for (const auto& [sg, nm, aliq] : ufs)
        estado({sg, nm, aliq});

    Insersor cidade(b, tr, "TAB_CIDADE", "ID_CIDADE NM_CIDADE SG_ESTADO");
    const std::pair<const char*, const char*> cidades[] = {
        {"São Paulo", "SP"},      {"Campinas", "SP"},
        {"Ribeirão Preto", "SP"}, {"Rio de Janeiro", "RJ"},
        {"Niterói", "RJ"},        {"Belo Horizonte", "MG"},
        {"Uberlândia", "MG"},     {"Curitiba", "PR"},
        {"Porto Alegre", "RS"},   {"Florianópolis", "SC"},
        {"Salvador", "BA"},       {"Recife", "PE"},
        {"Fortaleza", "CE"},      {"Goiânia", "GO"},
        {"Brasília", "DF"},       {"São José do Rio Preto", "SP"}};
    // Cities get ids 1 to 16 in array order. The addresses in pessoas compute (id % 16) + 1, which
    // always falls in that range.
    int id = 0;
    for (const auto& [nm, sg] : cidades)
        cidade({++id, nm, sg});
}

// ---------------------------------------------------------------- pessoas

const char* const ColunasPessoa =
    "ID_PESSOA CD_PESSOA NM_PESSOA NM_PESQUISA TP_PESSOA NO_CNPJ_CPF NO_IE_RG DT_CADASTRO "
    "CT_CLIENTE CT_EMPRESA CT_REPRESENT CT_FORNECEDOR CT_FABRICA CT_TRANSPORT CT_FUNCIONARIO "
    "CT_CATEGORIA CT_TRIBUTACAO_ICMS CT_TRIBUTACAO_IPI CT_CONTRIBUINTE_ICMS ST_ATIVO_INATIVO "
    "ID_ST_CREDITO VL_SALDO ID_VENDEDOR PO_COMISSAO ID_REGIME_TRIBUTARIO PO_ALIQUOTA_SIMPLES "
    "PO_ALIQUOTA_PIS PO_ALIQUOTA_COFINS PO_ALIQUOTA_CSLL PO_ALIQUOTA_IR ST_CREDITO_FAT";

// Initialized positionally below: id, nome, pesquisa, tipo, documento and papel, then the optional
// comissao, saldo and vendedor. So {..., "C", 0, 35.50} is a customer with zero commission and a
// saldo of 35.50, and {..., "C", 0, 0, 21} links a customer to person 21 as salesperson.
struct Pessoa {
    int id;
    QString nome;
    QString pesquisa;
    QString tipo = QStringLiteral("F");
    QString documento;
    QString papel; // C cliente, E empresa, R vendedor, F fábrica
    double comissao = 0;
    double saldo = 0;
    // Zero means no salesperson and is written as null in ID_VENDEDOR.
    int vendedor = 0;
};

// Writes the people, then their addresses, contacts and the system users. The same list is walked
// three times, so person ids agree across all the tables.
void pessoas(fb::Database& b, fb::Transaction& tr, const QDate& hoje)
{
    // Ids 30 to 32 are the manufacturers that produtos cites through ID_FABRICA = 30 + id % 3.
    // Person 14 has an empty document and, further down, gets no address or contact.
    std::vector<Pessoa> lista = {
        {demo::Empresa, "TARMELI COMÉRCIO DE UTILIDADES LTDA", "TARMELI UTILIDADES", "J",
         CompletaCNPJ("123456780001"), "E"},
        {demo::ConsumidorFinal, "CONSUMIDOR FINAL", "CONSUMIDOR FINAL", "F", "", "C"},
        {3, "MARIA APARECIDA DA SILVA", "MARIA APARECIDA", "F", cpf(3), "C", 0, 0,
         demo::VendedorPadrao},
        {4, "JOSÉ CARLOS DE OLIVEIRA", "JOSE CARLOS", "F", cpf(4), "C", 0, 35.50},
        {5, "ANA PAULA CONCEIÇÃO", "ANA PAULA", "F", cpf(5), "C"},
        {6, "JOÃO BATISTA PEREIRA", "JOAO BATISTA", "F", cpf(6), "C", 0, 0, 21},
        {7, "FRANCISCA GONÇALVES LIMA", "FRANCISCA LIMA", "F", cpf(7), "C"},
        {8, "ANTÔNIO MARCOS RIBEIRO", "ANTONIO RIBEIRO", "F", cpf(8), "C"},
        {9, "LUCIANA FERREIRA ARAÚJO", "LUCIANA ARAUJO", "F", cpf(9), "C"},
        {10, "PEDRO HENRIQUE SOUZA", "PEDRO SOUZA", "F", cpf(10), "C"},
        {11, "JULIANA COSTA MENDES", "JULIANA MENDES", "F", cpf(11), "C"},
        {12, "RAIMUNDO NONATO ALVES", "RAIMUNDO ALVES", "F", cpf(12), "C"},
        {13, "MERCADINHO BOA VISTA LTDA ME", "MERCADINHO BOA VISTA", "J",
         CompletaCNPJ("987654320001"), "C"},
        {14, "SEM NOME NO CADASTRO", "SEM CPF", "F", "", "C"},
        {demo::VendedorPadrao, "CARLOS EDUARDO VENDAS", "CARLOS VENDEDOR", "F", cpf(20), "R", 3.0},
        {21, "PATRÍCIA REGINA VENDAS", "PATRICIA VENDEDORA", "F", cpf(21), "R", 2.5},
        {22, "ROBERTO SUPERVISOR", "ROBERTO SUPERVISOR", "F", cpf(22), "R", 1.0},
        {30, "INDÚSTRIA DE ALIMENTOS SABOR BOM S/A", "SABOR BOM", "J", CompletaCNPJ("111222330001"),
         "F"},
        {31, "HIGIENE TOTAL COSMÉTICOS LTDA", "HIGIENE TOTAL", "J", CompletaCNPJ("444555660001"),
         "F"},
        {32, "ELETRO IMPORT DISTRIBUIDORA LTDA", "ELETRO IMPORT", "J", CompletaCNPJ("777888990001"),
         "F"},
    };
    // ColunasPessoa has 31 columns, and each row below supplies 31 values in that same order.
    Insersor pessoa(b, tr, "CAD_PESSOA", ColunasPessoa);
    for (const Pessoa& p : lista) {
        // Turns the single papel letter into S/N flags, so each person is marked as exactly one of
        // customer, company, salesperson or manufacturer. The supplier, transport and employee
        // flags are always N.
        auto sn = [&](const char* papel) { return p.papel == papel ? "S" : "N"; };
        // Only the company row (papel E) gets ICMS taxation and contributor flags, regime 1 and
        // nonzero Simples, PIS, COFINS, CSLL and IR rates; all other rows get N and 0.
        const bool empresa = p.papel == "E";
        // An empty document becomes null rather than an empty string. Only legal persons (tipo J)
        // get the fixed state registration. DT_CADASTRO is two years before hoje, and the status
        // and credit columns are the same for every person.
        pessoa({p.id,
                CodigoComDigito(QString::number(p.id)),
                p.nome,
                p.pesquisa,
                p.tipo,
                p.documento.isEmpty() ? Value() : Value(p.documento),
                p.tipo == "J" ? Value("110042490114") : Value(),
                hoje.addYears(-2),
                sn("C"),
                sn("E"),
                sn("R"),
                "N",
                sn("F"),
                "N",
                "N",
                "C",
                empresa ? "S" : "N",
                "N",
                empresa ? "S" : "N",
                "S",
                1,
                p.saldo,
                p.vendedor ? Value(p.vendedor) : Value(),
                p.comissao,
                empresa ? Value(1) : Value(),
                empresa ? 4.0 : 0.0,
                empresa ? 0.65 : 0.0,
                empresa ? 3.0 : 0.0,
                empresa ? 1.08 : 0.0,
                empresa ? 1.2 : 0.0,
                "N"});
    }

    Insersor endereco(b, tr, "CAD_END_PESSOA",
                      "ID_END_PESSOA ID_PESSOA ID_CIDADE NO_CEP NM_LOGRADOURO DS_NUMERO "
                      "NM_BAIRRO ST_FATURA ST_ENTREGA ST_COBRANCA ST_CORRESP ST_RESIDENCIAL "
                      "ST_CONJUGE TP_IMOVEL");
    const char* ruas[] = {"RUA DAS FLORES",   "AVENIDA BRASIL",         "RUA SETE DE SETEMBRO",
                          "RUA DOM PEDRO II", "AVENIDA GETÚLIO VARGAS", "RUA TIRADENTES"};
    const char* bairros[] = {"CENTRO",     "JARDIM AMÉRICA", "VILA NOVA",
                             "SANTA CRUZ", "BOA VISTA",      "SÃO JOSÉ"};
    int idEndereco = 0;
    for (const Pessoa& p : lista) {
        // Person 14 is skipped here and again for contacts, so it has no address at all.
        if (p.id == 14)
            continue; // cliente sem endereço, para a natureza que exige endereço
        // id % 6 picks the street and the neighbourhood from the six-entry arrays; person 13, for
        // example, gets index 1 for both.
        const int i = p.id % 6;
        // The company gets the cash register's city. Everyone else is spread over city ids 1 to
        // 16; person 3, for example, gets 4, which lugares writes as Rio de Janeiro, the state
        // with its own ICMS selector.
        const int cidade = p.id == demo::Empresa ? demo::CidadeCaixa : (p.id % 16) + 1;
        // The postal code is "0", then 1000 + id*37, then "000": person 3 gives "01111000" and
        // person 32 gives "02184000". The street number is 100 + id*13, and only natural persons
        // are marked residential.
        endereco({++idEndereco, p.id, cidade,
                  QStringLiteral("0%1").arg(1000 + p.id * 37) + QStringLiteral("000"), ruas[i],
                  QString::number(100 + p.id * 13), bairros[i], "S", "S", "S", "S",
                  p.tipo == "F" ? "S" : "N", "N", "P"});
    }

    Insersor contato(b, tr, "CAD_CONTATO_PESSOA",
                     "ID_CONTATO_PESSOA ID_PESSOA ID_TP_CONTATO NM_CONTATO NO_FONE NM_E_MAIL "
                     "ST_FONE_PRINCIPAL ST_FAX_PRINCIPAL ST_EMAIL_PRINCIPAL ST_CONTATO_COBRANCA "
                     "ST_CONTATO_COMERCIAL CT_CONTROLADOR CT_ADMINISTRADOR CT_PROCURADOR "
                     "CT_CONTROLADORA CT_CONTROLADA CT_COLIGADA CD_SEXO DT_NASCIMENTO");
    int idContato = 0;
    for (const Pessoa& p : lista) {
        if (p.id == 14)
            continue;
        // The phone is built from 4000 + id*11 and 1000 + id*7, so person 3 gets "(11)
        // 94033-1021". The e-mail is the search name lower-cased with spaces turned into dots.
        // Natural persons also get a sex (F for odd ids, M for even) and a birth date with year
        // 1970 + id, month 1 + id % 12 and day 1 + id % 28, which is always a valid day; legal
        // persons get nulls.
        contato(
            {++idContato, p.id, 1, p.pesquisa,
             QStringLiteral("(11) 9%1-%2").arg(4000 + p.id * 11).arg(1000 + p.id * 7),
             QStringLiteral("%1@exemplo.com.br").arg(p.pesquisa.toLower().replace(u' ', u'.')), "S",
             "N", "S", "S", "S", "N", "N", "N", "N", "N", "N",
             p.tipo == "F" ? Value(p.id % 2 ? "F" : "M") : Value(),
             p.tipo == "F" ? Value(QDate(1970 + p.id, 1 + p.id % 12, 1 + p.id % 28)) : Value()});
    }

    Insersor usuario(b, tr, "SIS_USUARIO",
                     "ID_USUARIO ID_GR_USUARIO NM_ACESSO NM_USUARIO DS_SENHA ST_COMERCIAL "
                     "ST_OPERACIONAL ST_COMPRA ST_ADMINISTRATIVO ST_FINANCEIRO");
    // Users 1 to 5 with their access profiles as S/N flags, ordered commercial, operational,
    // purchase, administrative and financial.
    usuario({1, 1, "admin", "ADMINISTRADOR DO SISTEMA", "admin", "S", "S", "S", "S", "S"});
    usuario({2, 2, "caixa", "OPERADOR DE CAIXA", "123", "S", "N", "N", "N", "N"});
    usuario({3, 2, "gerente", "GERENTE DA LOJA", "gerente", "S", "N", "N", "N", "S"});
    usuario({4, 3, "operacional", "AUXILIAR OPERACIONAL", "op", "N", "S", "S", "N", "N"});
    // This user is written with a null password, not an empty one.
    usuario({5, 2, "estagiario", "ESTAGIÁRIO SEM SENHA", Value(), "N", "N", "N", "N", "N"});
}

// ---------------------------------------------------------------- parâmetros e tabelas comerciais

void comerciais(fb::Database& b, fb::Transaction& tr)
{
    Insersor parametro(b, tr, "TAB_PARAMETRO",
                       "ID_PARAMETRO NM_EMPRESA FM_MASCARA_VALOR FM_MASCARA_QUANTIDADE "
                       "ST_ALTERAR_PRECO PO_DESPESA_EXTRA_VENDA ST_CONVERTER_PRODUTO_COMPOSTO "
                       "CD_CHAVE_IBPT");
    // The single parameter row, id 1, holding the value and quantity display masks and the
    // price-change and composite-product flags.
    parametro({1, "TARMELI COMÉRCIO DE UTILIDADES LTDA", "#,##0.00", "#,##0.000", "S", 1.5, "S",
               "0E3A1B"});

    Insersor centro(b, tr, "TAB_CENTRO_CUSTO", "ID_CENTRO_CUSTO NM_CENTRO_CUSTO ID_GRUPO_CUSTO");
    centro({demo::CentroCustoLoja, "LOJA - VENDAS NO BALCÃO", 1});
    centro({2, "ADMINISTRATIVO", 2});
    centro({3, "ENTREGAS", 1});

    Insersor motivo(b, tr, "TAB_MOTIVO_FINANC",
                    "ID_MOTIVO_FINANC DS_MOTIVO_FINANC ID_TP_MOV_FINANC DS_HISTORICO "
                    "ID_CENTRO_CUSTO");
    // Motive 3 (cash sale) is the one the natureza rows for models 38 and 88 and the
    // single-installment receivables use. Motive 1 (credit sale) is used for the installment
    // receivables and by the other naturezas.
    motivo({1, "VENDA A PRAZO", 1, "VENDA NO CAIXA", demo::CentroCustoLoja});
    motivo({demo::MotivoDevolucao, "DEVOLUÇÃO DE VALOR A MAIOR", 2, "DEVOLUÇÃO AO CLIENTE",
            demo::CentroCustoLoja});
    motivo({3, "VENDA À VISTA", 1, "VENDA À VISTA NO CAIXA", demo::CentroCustoLoja});

    Insersor plano(b, tr, "TAB_PLANO_PAGTO",
                   "ID_PLANO_PAGTO NM_PLANO_PAGTO ST_USO_PDV QT_PARCELAS QT_PRAZO1 QT_PRAZO2 "
                   "QT_PRAZO3 QT_PRAZO4 PO_DESPESA_FINANC PO_DESPESA_COBRANCA");
    // QT_PARCELAS sits next to up to four QT_PRAZO due offsets, with unused ones null. Plan 5 is
    // the only one off the PDV. operacoes draws plans 1 to 3, and its due dates of 30/60/90 and
    // 0/30/60 mirror plans 2 and 3.
    plano({demo::PlanoAVista, "À VISTA", "S", 1, 0, Value(), Value(), Value(), 0.0, 0.0});
    plano({2, "30/60/90 DIAS", "S", 3, 30, 60, 90, Value(), 0.0, 2.0});
    plano({3, "ENTRADA + 30/60", "S", 3, 0, 30, 60, Value(), 0.0, 0.0});
    plano({4, "30 DIAS", "S", 1, 30, Value(), Value(), Value(), 0.0, 1.5});
    plano({5, "4X SEM JUROS (RETAGUARDA)", "N", 4, 30, 60, 90, 120, 0.0, 0.0});

    Insersor frete(b, tr, "TAB_FRETE", "ID_FRETE DS_FRETE VL_FRETE");
    frete({1, "ENTREGA NO BAIRRO", 5.0});
    frete({2, "ENTREGA NA CIDADE", 12.0});
    frete({3, "ENTREGA REGIÃO METROPOLITANA", 25.0});

    Insersor canal(b, tr, "TAB_CANAL_DIVULGACAO",
                   "ID_CANAL_DIVULGACAO DS_CANAL_DIVULGACAO ST_ATIVO");
    canal({1, "INDICAÇÃO DE AMIGO", "S"});
    canal({2, "INSTAGRAM", "S"});
    canal({3, "RÁDIO", "S"});
    canal({4, "PANFLETO", "N"});
    canal({5, "PASSOU EM FRENTE À LOJA", "S"});

    Insersor opcao(b, tr, "TAB_OPCAO_TABELA", "ID_OPCAO_TABELA DS_OPCAO_TABELA ID_TABELA");
    // Four options belong to ID_TABELA 45, and a fifth sits under 12; its description says it is
    // not a motive.
    opcao({1, "DESISTÊNCIA DO CLIENTE", 45});
    opcao({2, "ERRO DE DIGITAÇÃO", 45});
    opcao({3, "PRODUTO SEM ESTOQUE", 45});
    opcao({4, "PREÇO DIVERGENTE", 45});
    opcao({5, "OUTRA LISTA (NÃO É MOTIVO)", 12});

    Insersor grupo(b, tr, "TAB_GRUPO_PRODUTO", "ID_GR_PRODUTO NM_GR_PRODUTO");
    Insersor tipo(b, tr, "TAB_TIPO_PRODUTO", "ID_TP_PRODUTO NM_TP_PRODUTO");
    Insersor atividade(b, tr, "TAB_ATIVIDADE", "ID_ATIVIDADE NM_ATIVIDADE");
    const char* grupos[] = {"MERCEARIA",
                            "BEBIDAS",
                            "HIGIENE E PERFUMARIA",
                            "LIMPEZA",
                            "ELETROELETRÔNICOS",
                            "VESTUÁRIO E CALÇADOS",
                            "PAPELARIA",
                            "FRIOS"};
    // Product groups 1 to 8; the generated products cycle through them with 1 + i % 8.
    for (int i = 0; i < 8; ++i)
        grupo({i + 1, grupos[i]});
    tipo({1, "REVENDA"});
    tipo({2, "PRODUÇÃO PRÓPRIA"});
    tipo({3, "KIT"});
    atividade({1, "USO DOMÉSTICO"});
    atividade({2, "USO PESSOAL"});
    atividade({3, "ESCRITÓRIO"});
}

// ---------------------------------------------------------------- ICMS

void regrasIcms(fb::Database& b, fb::Transaction& tr, const QDate& hoje)
{
    Insersor grupo(b, tr, "TAB_GRUPO_ICMS", "ID_GRUPO_ICMS NM_GRUPO_ICMS");
    Insersor regra(b, tr, "TAB_REGRA_ICMS",
                   "ID_REGRA_ICMS DS_REGRA_ICMS ID_TRIBUT_ICMS PO_ALIQ_ICMS PO_REDUCAO_ICMS "
                   "PO_VAL_AGREGADO CD_CSOSN TX_MSG_FISCO");
    Insersor seletor(b, tr, "TAB_REGRA_GRUPO",
                     "ID_REGRA_GRUPO ID_GRUPO_ICMS CD_SG_ESTADO CT_CONSUMIDOR_REVENDEDOR "
                     "CD_NAT_OPERACAO DT_VALIDADE_INICIAL DT_VALIDADE_FINAL NO_PRIORIDADE "
                     "ID_REGRA_ICMS");
    grupo({1, "TRIBUTADOS 18%"});
    grupo({2, "CESTA BÁSICA - BASE REDUZIDA"});
    grupo({3, "ISENTOS"});
    grupo({4, "SUBSTITUIÇÃO TRIBUTÁRIA (JÁ RECOLHIDA)"});
    grupo({5, "OUTRAS SITUAÇÕES"});
    grupo({6, "SUBSTITUIÇÃO TRIBUTÁRIA COM MVA"});
    grupo({7, "TRIBUTADOS 12%"});

    // The rule columns are ICMS CST, rate, base reduction, added-value margin, CSOSN and fiscal
    // message. Rule 2 reduces the base by 33.33% and rule 6 carries the 40% MVA; only rule 2 has a
    // message.
    regra({1, "TRIBUTADA 18%", 0, 18.0, 0.0, 0.0, "102", Value()});
    regra({2, "REDUÇÃO DE BASE 33,33% - 18%", 20, 18.0, 33.33, 0.0, "102",
           "BASE DE CÁLCULO REDUZIDA CONFORME RICMS"});
    regra({3, "ISENTA", 40, 0.0, 0.0, 0.0, "103", Value()});
    regra({4, "ICMS COBRADO POR ST", 60, 0.0, 0.0, 0.0, "500", Value()});
    regra({5, "OUTRAS", 90, 0.0, 0.0, 0.0, "900", Value()});
    regra({6, "TRIBUTADA COM ST - MVA 40%", 10, 18.0, 0.0, 40.0, "201", Value()});
    regra({7, "TRIBUTADA 12%", 0, 12.0, 0.0, 0.0, "102", Value()});
    regra({8, "TRIBUTADA 20% NO RIO DE JANEIRO", 0, 20.0, 0.0, 0.0, "102", Value()});
    regra({9, "PROMOÇÃO FISCAL ENCERRADA - 7%", 0, 7.0, 0.0, 0.0, "102", Value()});

    // Regra própria do Rio de Janeiro (prioridade 1) na frente da geral (prioridade 2); uma
    // regra vencida ontem; a natureza 5405 (substituição) com lista de naturezas.
    seletor({1, 1, "RJ", "T", Value(), Value(), Value(), 1, 8});
    // Group 1 has two selectors. The RJ-only one at priority 1 points to rule 8 (20%), and this
    // state-less one at priority 2 points to rule 1 (18%).
    seletor({2, 1, Value(), "T", Value(), Value(), Value(), 2, 1});
    // The only selector restricted to CT_CONSUMIDOR_REVENDEDOR "C"; the others use "T", except row
    // 10, which uses "R".
    seletor({3, 2, Value(), "C", Value(), Value(), Value(), 1, 2});
    seletor({4, 3, Value(), "T", Value(), Value(), Value(), 1, 3});
    seletor({5, 4, Value(), "T", Value(), Value(), Value(), 1, 4});
    seletor({6, 5, Value(), "T", Value(), Value(), Value(), 1, 5});
    // Limited to the nature list "5102;5405;", the same list the group-less row 11 uses. The cupom
    // naturezas below carry codes 5102 (models 38 and 39) and 5405 (model 88).
    seletor({7, 6, Value(), "T", "5102;5405;", Value(), Value(), 1, 6});
    // Group 7 has two selectors. This one, at priority 2, has been valid since a year ago with no
    // end and points to rule 7 (12%). The next, at priority 1, points to rule 9 (7%) but ran only
    // from six months ago until yesterday, so on hoje only this priority-2 row falls within its
    // dates.
    seletor({8, 7, Value(), "T", Value(), hoje.addYears(-1), Value(), 2, 7});
    seletor({9, 7, Value(), "T", Value(), hoje.addMonths(-6), hoje.addDays(-1), 1, 9});
    seletor(
        {10, 1, Value(), "R", Value(), Value(), Value(), 0, 5}); // revendedor: não vale no caixa
    // A regra geral (sem grupo) de que a substituição tributária tira a margem (MVA 40%), nas
    // naturezas da substituição; prioridade por último: não passa na frente da de um grupo.
    seletor({11, Value(), Value(), "T", "5102;5405;", Value(), Value(), 99, 6});
}

// ---------------------------------------------------------------- naturezas

void naturezas(fb::Database& b, fb::Transaction& tr)
{
    // Thirty columns per row, filled positionally in the calls below; the Insersor count check
    // catches any row that misses one.
    Insersor natureza(b, tr, "TAB_NAT_OPERACAO",
                      "ID_NAT_OPERACAO NM_NATUREZA_INTERNO CD_INTERNO CD_CFOP ID_MODELO_DOC "
                      "DS_SERIE_NF ID_TP_MOV_ESTOQUE ST_FINANCEIRO ST_BAIXA_A_VISTA "
                      "ID_MOTIVO_FINANC ID_TP_PRECO NM_IMPRESSAO TX_FINAL QT_COPIAS "
                      "ST_IMPRIMIR_LOCAL ST_TRIB_ICMS ST_TRIB_IPI ST_VERIFICA_ESTOQUE "
                      "ST_ESTOQUE_DISPONIVEL ST_VERIFICA_MINIMO ST_EXIGIR_ENDERECO "
                      "ST_MARCAR_ATIPICA ST_CONFIRMAR_ATIPICA ST_VENDA_ATACADO VL_FATOR_ATIPICA "
                      "ST_COMERCIAL ST_OPERACIONAL ST_COMPRA ST_ADMINISTRATIVO ID_OPCAO_ACAO");
    const QString rodape = QStringLiteral("OBRIGADO PELA PREFERÊNCIA!\nTROCAS EM ATÉ 30 DIAS "
                                          "COM ESTE COMPROVANTE.");
    // Read against the column list, this row has model 38, series "1", stock movement 2, financial
    // and immediate settlement S, and motive 3. Its price type is 6 (retail), stock and minimum
    // checks are S, atypical marking and confirmation are S with factor 3.0, and only the
    // commercial profile is S.
    natureza({demo::NaturezaCupom38,
              "VENDA CUPOM FISCAL (ECF MP-20)",
              "5102",
              "5102",
              38,
              "1",
              2,
              "S",
              "S",
              3,
              6,
              "CUPOM FISCAL",
              rodape,
              1,
              "N",
              "S",
              "N",
              "S",
              "N",
              "S",
              "N",
              "S",
              "S",
              "N",
              3.0,
              "S",
              "N",
              "N",
              "N",
              1});
    // Same CFOP as the row above but model 39, with no immediate settlement and motive 1. Every
    // stock and atypical check is off, with factor 0.0.
    natureza({demo::NaturezaCupom39,
              "VENDA CUPOM FISCAL (ECF MP-2100)",
              "5103",
              "5102",
              39,
              "1",
              2,
              "S",
              "N",
              1,
              6,
              "CUPOM FISCAL",
              rodape,
              1,
              "N",
              "S",
              "N",
              "N",
              "N",
              "N",
              "N",
              "N",
              "N",
              "N",
              0.0,
              "S",
              "N",
              "N",
              "N",
              1});
    // Internal code and CFOP 5405. The stock check and the available-stock flag are S, the minimum
    // check is off, and atypical marking is on without confirmation, at factor 2.5.
    natureza({demo::NaturezaCupom88,
              "VENDA CUPOM FISCAL (ACBR)",
              "5405",
              "5405",
              88,
              "1",
              2,
              "S",
              "S",
              3,
              6,
              "CUPOM FISCAL",
              rodape,
              1,
              "N",
              "S",
              "N",
              "S",
              "S",
              "N",
              "N",
              "S",
              "N",
              "N",
              2.5,
              "S",
              "N",
              "N",
              "N",
              1});
    // The only natureza with ST_EXIGIR_ENDERECO S, which person 14 cannot meet. It also has the
    // minimum-stock check, and its "CR" series is numbered from 1001 below.
    natureza({demo::NaturezaCarne40,
              "VENDA CREDIÁRIO COM CARNÊ",
              "5104",
              "5102",
              40,
              "CR",
              2,
              "S",
              "N",
              1,
              6,
              "CARNÊ DE PAGAMENTO",
              rodape,
              1,
              "N",
              "S",
              "N",
              "N",
              "N",
              "S",
              "S",
              "N",
              "N",
              "N",
              0.0,
              "S",
              "N",
              "N",
              "N",
              1});
    // Two copies with local printing; series "P" is numbered from 5001 below.
    natureza({demo::NaturezaPedido43,
              "PEDIDO DE VENDA (SEM ECF)",
              "5105",
              "5102",
              43,
              "P",
              2,
              "S",
              "N",
              1,
              6,
              "PEDIDO DE VENDA",
              rodape,
              2,
              "S",
              "S",
              "N",
              "N",
              "N",
              "N",
              "N",
              "N",
              "N",
              "N",
              0.0,
              "S",
              "N",
              "N",
              "N",
              1});
    // Wholesale: price type 8 (by quantity), ST_VENDA_ATACADO S and no closing text. Series "AT"
    // numbering starts at 1.
    natureza({6,       "VENDA ATACADO POR QUANTIDADE",
              "5106",  "5102",
              43,      "AT",
              2,       "S",
              "N",     1,
              8,       "PEDIDO ATACADO",
              Value(), 1,
              "S",     "S",
              "N",     "N",
              "N",     "N",
              "N",     "N",
              "N",     "S",
              0.0,     "S",
              "N",     "N",
              "N",     1});
    // Quote: stock movement 6, no financial, price type 7 (informed) and ICMS off. Only the
    // operational profile is S, with action option 2, and series "OR" numbering starts at 301.
    natureza({7,       "ORÇAMENTO (PREÇO INFORMADO)",
              "9001",  "5102",
              43,      "OR",
              6,       "N",
              "N",     1,
              7,       "ORÇAMENTO",
              Value(), 1,
              "N",     "N",
              "N",     "N",
              "N",     "N",
              "N",     "N",
              "N",     "N",
              0.0,     "N",
              "S",     "N",
              "N",     2});
    // Remittance with CFOP 5915, stock movement 4 and no financial. Only the operational profile
    // is S, with action option 3.
    natureza({8,       "REMESSA PARA CONSERTO",
              "5915",  "5915",
              43,      "RC",
              4,       "N",
              "N",     1,
              6,       "REMESSA",
              Value(), 1,
              "N",     "N",
              "N",     "N",
              "N",     "N",
              "N",     "N",
              "N",     "N",
              0.0,     "N",
              "S",     "N",
              "N",     3});
    // O pedido do balcão: sem financeiro e com saída de estoque 6, a natureza cujas operações
    // outro caixa abre (F5) para fechar no cupom.
    natureza({demo::NaturezaPedidoBalcao,
              "PEDIDO DO BALCÃO",
              "5107",
              "5102",
              38,
              "1",
              6,
              "N",
              "N",
              1,
              6,
              "PEDIDO DO BALCÃO",
              rodape,
              1,
              "N",
              "S",
              "N",
              "N",
              "N",
              "N",
              "N",
              "N",
              "N",
              "N",
              0.0,
              "S",
              "N",
              "N",
              "N",
              1});
    // Purchase return: model 2, stock movement 5 and price type 1 (purchase). ICMS and IPI are
    // both S, the purchase and administrative profiles are S, and the action option is 4.
    natureza({9,       "DEVOLUÇÃO DE COMPRA (RETAGUARDA)",
              "5202",  "5202",
              2,       "1",
              5,       "N",
              "N",     1,
              1,       "DEVOLUÇÃO",
              Value(), 1,
              "N",     "S",
              "S",     "N",
              "N",     "N",
              "N",     "N",
              "N",     "N",
              0.0,     "N",
              "N",     "S",
              "S",     4});

    // NO_PROXIMO_NUM is the next number to issue. The series are written padded to three
    // characters ("CR ", "P  "), while the naturezas write "CR" and "P".
    Insersor numero(b, tr, "TAB_NUM_DOCUMENTO",
                    "ID_NUM_DOCUMENTO ID_EMPRESA ID_MODELO_DOC DS_SERIE_NF NO_PROXIMO_NUM");
    numero({1, demo::Empresa, 40, "CR ", 1001});
    numero({2, demo::Empresa, 43, "P  ", 5001});
    numero({3, demo::Empresa, 43, "AT ", 1});
    numero({4, demo::Empresa, 43, "OR ", 301});
    // a remessa (série RC) fica sem numeração de propósito: o documento não pode ser impresso
}

// ---------------------------------------------------------------- produtos

struct Produto {
    QString nome;
    QString reduzido;
    QString unidade;
    QString ncm;
    double preco;
    int grupoIcms; // 0: sem grupo
    int origem = 0;
    // Default stock, overridden in the list for cases such as -2, 0 and the fractional 15.5 of a
    // product sold by the kilo.
    double estoque = 100;
    int grupo = 1;
};

// A product's id is its index plus one, which the constants below depend on. Entries are
// positional: nome, reduzido, unidade, ncm, preco and grupoIcms, then the optional origem, estoque
// and grupo. The last entry has an empty NCM and ICMS group 0, so both are written as null.
std::vector<Produto> produtosFeitosAMao()
{
    return {
        {"CAFÉ TORRADO E MOÍDO TRADICIONAL 500G", "CAFE TRADICIONAL 500G", "UN", "09012100", 18.90,
         1},
        {"AÇÚCAR CRISTAL 5KG", "ACUCAR CRISTAL 5KG", "UN", "17019900", 21.50, 2},
        {"ARROZ BRANCO TIPO 1 5KG", "ARROZ TIPO 1 5KG", "UN", "10063021", 27.90, 2},
        {"FEIJÃO CARIOCA TIPO 1 1KG", "FEIJAO CARIOCA 1KG", "UN", "07133399", 8.49, 2},
        {"ÓLEO DE SOJA REFINADO 900ML", "OLEO DE SOJA 900ML", "UN", "15079011", 7.99, 1},
        {"LEITE INTEGRAL UHT 1L", "LEITE INTEGRAL 1L", "UN", "04012010", 4.99, 3},
        {"ÁGUA MINERAL SEM GÁS 500ML", "AGUA MINERAL 500ML", "UN", "22011000", 2.50, 4, 0, 100, 2},
        {"REFRIGERANTE COLA 2L", "REFRIGERANTE COLA 2L", "UN", "22021000", 9.99, 4, 0, 100, 2},
        {"CERVEJA PILSEN LATA 350ML", "CERVEJA PILSEN 350ML", "UN", "22030000", 4.29, 6, 0, 240, 2},
        {"BISCOITO RECHEADO CHOCOLATE 140G", "BISCOITO RECHEADO 140G", "UN", "19053100", 3.49, 1},
        {"SABONETE ERVA-DOCE 90G", "SABONETE ERVA-DOCE 90G", "UN", "34011190", 2.19, 1, 0, 500, 3},
        {"SHAMPOO ANTICASPA 400ML", "SHAMPOO ANTICASPA 400ML", "UN", "33051000", 24.90, 1, 0, 40,
         3},
        {"CREME DENTAL 90G", "CREME DENTAL 90G", "UN", "33061000", 5.49, 1, 0, 80, 3},
        {"PAPEL HIGIÊNICO FOLHA DUPLA 12 ROLOS", "PAPEL HIGIENICO 12 ROLOS", "PCT", "48181000",
         19.90, 1, 0, 60, 4},
        {"DETERGENTE LÍQUIDO NEUTRO 500ML", "DETERGENTE NEUTRO 500ML", "UN", "34022000", 2.79, 1, 0,
         150, 4},
        {"PILHA ALCALINA AA CARTELA COM 4", "PILHA ALCALINA AA C/4", "CX", "85061019", 21.90, 5, 1,
         50, 5},
        {"LÂMPADA LED 9W BIVOLT LUZ BRANCA", "LAMPADA LED 9W BIVOLT", "UN", "85395000", 12.90, 1, 2,
         70, 5},
        {"CAMISETA ALGODÃO BÁSICA TAMANHO M", "CAMISETA BASICA M", "UN", "61091000", 39.90, 7, 0, 5,
         6},
        {"CHINELO DE BORRACHA 39/40", "CHINELO BORRACHA 39/40", "PAR", "64022000", 24.90, 7, 0, -2,
         6},
        {"CADERNO ESPIRAL 96 FOLHAS", "CADERNO ESPIRAL 96FLS", "UN", "48202000", 14.50, 1, 0, 90,
         7},
        {"CANETA ESFEROGRÁFICA AZUL", "CANETA AZUL", "UN", "96081000", 1.99, 1, 0, 1000, 7},
        {"FONE DE OUVIDO INTRA-AURICULAR", "FONE DE OUVIDO", "UN", "85183000", 49.90, 1, 1, 12, 5},
        {"PANETONE DE FRUTAS 500G", "PANETONE FRUTAS 500G", "UN", "19052090", 29.90, 1},
        {"CHOCOLATE AO LEITE 90G", "CHOCOLATE AO LEITE 90G", "UN", "18063210", 6.99, 1},
        {"PÃO DE FORMA TRADICIONAL 500G", "PAO DE FORMA 500G", "UN", "19059010", 8.99, 3},
        {"FILTRO DE PAPEL 103 CAIXA COM 30", "FILTRO DE PAPEL 103", "CX", "48239099", 4.99, 1},
        {"QUEIJO MUSSARELA FATIADO", "QUEIJO MUSSARELA KG", "KG", "04069020", 54.90, 1, 0, 15.5, 8},
        {"TOALHA DE MESA XADREZ (LINHA DESCONTINUADA)", "TOALHA XADREZ", "UN", "63026000", 35.00, 1,
         0, 3},
        {"VELA DE ANIVERSÁRIO NÚMERO", "VELA ANIVERSARIO", "UN", "34060000", 3.50, 1, 0, 0},
        {"KIT CAFÉ DA MANHÃ", "KIT CAFE DA MANHA", "KIT", "09012100", 29.90, 1, 0, 20},
        {"SACOLA RETORNÁVEL (SEM GRUPO DE ICMS)", "SACOLA RETORNAVEL", "UN", "", 1.50, 0, 0, 300},
    };
}

// Índices (base 1) dos produtos feitos à mão com papel especial nos dados.
constexpr int ProdutoCafe = 1, ProdutoLeite = 6, ProdutoBiscoitoPromocao = 10,
              ProdutoSaboneteFaixas = 11, ProdutoShampooPromocaoVencida = 12,
              ProdutoPaoDeForma = 25, ProdutoInativo = 28, ProdutoKit = 30;

void produtos(fb::Database& b, fb::Transaction& tr, const OpcoesDemo& o, std::mt19937& rng)
{
    Insersor produto(b, tr, "CAD_PRODUTO",
                     "ID_PRODUTO CD_PRODUTO CD_PRODUTO_FAB NM_PRODUTO NM_PRODUTO_REDUZIDO "
                     "DS_UNIDADE ID_ORIGEM_MERC DS_CODIGO_IPI ID_GRUPO_ICMS ST_PRODUTO_ATIVO "
                     "VL_VENDA VL_PROMOCAO DT_INI_PROMOCAO DT_FIM_PROMOCAO VL_ATACADO "
                     "QT_DA_CAIXA ST_DESCONTO_VENDA VL_MINIMO VL_MAXIMO VL_CUSTO VL_COMPRA "
                     "PESO_BRUTO PESO_LIQUIDO CD_LOCAL ID_FABRICA ID_TP_PRODUTO ID_GR_PRODUTO "
                     "ID_ATIVIDADE");
    Insersor estoque(b, tr, "CAD_PRODUTO_ESTOQUE", "ID_PRODUTO QT_ESTOQUE_ATUAL");
    Insersor ncm(b, tr, "TAB_NCM_NBS",
                 "ID_NCM_NBS CD_NCM_NBS CD_TABELA SG_ESTADO PO_ALIQ_NAC PO_ALIQ_IMP PO_ALIQ_EST "
                 "PO_ALIQ_MUN");

    // The generated products are appended after the hand-made ones, so ids 1 to 31 always mean the
    // same products.
    std::vector<Produto> lista = produtosFeitosAMao();
    const char* bases[][2] = {{"MACARRÃO ESPAGUETE", "19021900"},
                              {"MOLHO DE TOMATE", "21032010"},
                              {"SABÃO EM PÓ", "34022000"},
                              {"ESPONJA MULTIUSO", "39249000"},
                              {"SUCO DE UVA", "20096100"},
                              {"BOLACHA ÁGUA E SAL", "19053100"},
                              {"DESODORANTE AEROSOL", "33072010"},
                              {"PENTE DE CABELO", "96151100"},
                              {"CABO USB", "85444200"},
                              {"MEIA ESPORTIVA", "61159500"}};
    const char* variantes[] = {"PEQUENO", "MÉDIO", "GRANDE", "FAMÍLIA", "ECONÔMICO", "PREMIUM"};
    std::uniform_real_distribution<double> precoAleatorio(1.5, 150.0);
    // Starts at the hand-made count, so i = 31 yields id 32. When o.produtos is not above that
    // count nothing is generated, yet all hand-made products are still written.
    for (int i = static_cast<int>(lista.size()); i < o.produtos; ++i) {
        const auto& base = bases[i % 10];
        // For i = 31: base 31 % 10 = 1, variant (31/10) % 6 = 3 and number 32, giving "MOLHO DE
        // TOMATE FAMÍLIA 32". Names cycle through 10 bases and 6 variants.
        const QString nome =
            QStringLiteral("%1 %2 %3")
                .arg(QString::fromUtf8(base[0]), QString::fromUtf8(variantes[(i / 10) % 6]))
                .arg(i + 1);
        // The reduced name is the first 29 characters of the name. Price is uniform in [1.5, 150)
        // rounded to cents, the ICMS group alternates 1 and 2, stock is 0 to 199 and the product
        // group 1 to 8. A braced list is evaluated left to right, so the price draw always
        // precedes the stock draw and the sequence stays repeatable.
        lista.push_back({nome, nome.left(29), "UN", base[1],
                         std::round(precoAleatorio(rng) * 100) / 100, 1 + i % 2, 0,
                         static_cast<double>(rng() % 200), 1 + i % 8});
    }

    QStringList ncmsGravados;
    int idNcm = 0;
    for (int i = 0; i < static_cast<int>(lista.size()); ++i) {
        const Produto& p = lista[i];
        const int id = i + 1;
        // Default-constructed Values are null, so every product except the two promotion ones gets
        // a null promotion price and null dates.
        Value promocao, inicio, fim;
        // A current promotion that started 3 days ago and runs 10 more days.
        if (id == ProdutoBiscoitoPromocao) {
            promocao = 2.99;
            inicio = o.hoje.addDays(-3);
            fim = o.hoje.addDays(10);
        } else if (id == ProdutoShampooPromocaoVencida) {
            promocao = 19.90;
            inicio = o.hoje.addDays(-30);
            fim = o.hoje.addDays(-1);
        }
        // Product 28 is the only inactive one.
        const bool ativo = id != ProdutoInativo;
        // Derived prices are rounded to cents: wholesale is 90%, minimum 80%, cost 60% and
        // purchase 55% of retail. Café at 18.90 gives wholesale 17.01 and cost 11.34, but a fixed
        // minimum of 16.00 and the only maximum, 22.00. Box quantity is 12 for every fifth id,
        // discounts are disallowed only for the kit, the manufacturer is person 30 to 32, and only
        // the kit gets product type 3.
        produto({id,
                 ean13(1234, id),
                 QStringLiteral("FAB-%1").arg(id * 17, 5, 10, QLatin1Char('0')),
                 p.nome,
                 p.reduzido.left(29),
                 p.unidade,
                 p.origem,
                 p.ncm.isEmpty() ? Value() : Value(p.ncm),
                 p.grupoIcms ? Value(p.grupoIcms) : Value(),
                 ativo ? "S" : "N",
                 p.preco,
                 promocao,
                 inicio,
                 fim,
                 std::round(p.preco * 90) / 100,
                 id % 5 == 0 ? 12.0 : 1.0,
                 id == ProdutoKit ? "N" : "S",
                 id == ProdutoCafe ? Value(16.00) : Value(std::round(p.preco * 80) / 100),
                 id == ProdutoCafe ? Value(22.00) : Value(),
                 std::round(p.preco * 60) / 100,
                 std::round(p.preco * 55) / 100,
                 0.55,
                 0.5,
                 QStringLiteral("A%1-P%2").arg(1 + id % 9).arg(1 + id % 5),
                 30 + id % 3,
                 id == ProdutoKit ? 3 : 1,
                 p.grupo,
                 1 + id % 3});
        // One stock row per product, negative and zero stock included.
        estoque({id, p.estoque});
        // The first time an NCM appears it gets three rows, for SP, RJ and MG. Shared codes such
        // as 09012100 (café and kit) or 34022000 (detergent and the generated soap) are written
        // once. Generated products reuse ten codes, so this list stays at a few dozen entries even
        // for a million products.
        if (!p.ncm.isEmpty() && !ncmsGravados.contains(p.ncm)) {
            ncmsGravados << p.ncm;
            for (const char* uf : {"SP", "RJ", "MG"})
                ncm({++idNcm, p.ncm, "0", uf, 13.45, 16.20, 18.0, 0.0});
        }
    }

    Insersor faixa(b, tr, "CAD_PRODUTO_PRECO_QTD", "ID_PRODUTO QT_MINIMA PC_VENDA");
    // Quantity tiers: from 1 unit at 2.19, from 10 at 1.99, from 50 at 1.79.
    faixa({ProdutoSaboneteFaixas, 1, 2.19});
    faixa({ProdutoSaboneteFaixas, 10, 1.99});
    faixa({ProdutoSaboneteFaixas, 50, 1.79});

    Insersor componente(b, tr, "TAB_PRODUTO_MATERIA_PRIMA",
                        "ID_PRODUTO_MATERIA_PRIMA ID_PRODUTO ID_MATERIA_PRIMA QT_UTILIZADA "
                        "PO_MATERIA_PRIMA");
    // a parte do preço do kit que cabe a cada componente, como fração (o caixa multiplica o
    // valor guardado pelo preço do kit, sem escala)
    componente({1, ProdutoKit, ProdutoCafe, 1.0, 0.50});
    // The fractions add up to 1.0 (0.50 + 0.30 + 0.20). With the kit at 29.90 the shares are
    // 14.95, 8.97 and 5.98, the last covering the quantity of 2.
    componente({2, ProdutoKit, ProdutoPaoDeForma, 1.0, 0.30});
    componente({3, ProdutoKit, ProdutoLeite, 2.0, 0.20});

    Insersor demanda(b, tr, "MOV_DEMANDA_PRODUTO",
                     "ID_PRODUTO NO_ANO NO_MES QT_VENDA QT_VENDA_ATACADO QT_OPERACAO_VENDA "
                     "QT_OPERACAO_VENDA_ATACADO");
    // addMonths steps back across year boundaries, giving six earlier month rows for products 1 to
    // 10. QT_VENDA is 40 + id*3, so product 1 has 43 and product 10 has 70.
    for (int meses = 1; meses <= 6; ++meses) {
        const QDate d = o.hoje.addMonths(-meses);
        for (int id = 1; id <= 10; ++id)
            demanda({id, d.year(), d.month(), 40.0 + id * 3, 5.0, 20, 2});
    }
    demanda({ProdutoCafe, o.hoje.year(), o.hoje.month(), 12.0, 0.0, 0, 0}); // divisor zero
}

// ---------------------------------------------------------------- histórico de operações

void operacoes(fb::Database& b, fb::Transaction& tr, const OpcoesDemo& o, std::mt19937& rng)
{
    Insersor nota(b, tr, "MOV_NF_COMERCIO",
                  "ID_NF_COMERCIO ID_EMPRESA NR_NOTA_FISCAL DS_SERIE_NF ID_ST_NF "
                  "ID_DESTINATARIO_REMETENTE ID_CIDADE DT_EMISSAO DT_SAIDA_ENTRADA ID_NAT_OPERACAO "
                  "ID_TP_MOV_ESTOQUE ST_FINANCEIRO VL_PRODUTOS VL_DESCONTO VL_TOTAL_NF VL_LIQUIDO "
                  "ID_VENDEDOR PO_COMISSAO ID_PLANO_PAGTO ID_TP_PAGTO DS_PEDIDO_CLIENTE "
                  "ID_SITUACAO_ORCAMENTO NO_PDV_SERIE ID_MODELO_DOC SG_ESTADO HR_IMPRESSAO");
    Insersor item(b, tr, "MOV_NF_COMERCIO_ITEM",
                  "ID_NF_COMERCIO_ITEM ID_NF_COMERCIO NO_ITEM ID_PRODUTO NM_PRODUTO QT_PRODUTO "
                  "VL_UNITARIO VL_UNIT_TABELA VL_TOTAL VL_DESCONTO ID_ORIGEM_MERC ID_TRIBUT_ICMS "
                  "PO_ALIQ_ICMS CT_REVENDEDOR ST_VENDA_ATIPICA CD_SITUACAO_TRIBUTARIA");
    Insersor receber(b, tr, "MOV_FINANCEIRO",
                     "ID_FINANCEIRO ID_NF_COMERCIO ID_EMPRESA ID_PESSOA NO_DOCUMENTO DT_EMISSAO "
                     "DT_VENCTO VL_DOCUMENTO DT_BAIXA VL_BAIXA ID_TP_PAGTO ID_TP_MOV_FINANC "
                     "ID_MOTIVO_FINANC ID_CENTRO_CUSTO DS_HISTORICO ID_SITUACAO_COBRANCA");
    Insersor registro(b, tr, "MOV_LOG_CONTROLE",
                      "ID_LOG_CONTROLE ID_LOG_EVENTO DH_LOG_EVENTO ID_LOG_USUARIO ID_LOG_REGISTRO "
                      "DS_LOG_OBSERVACAO");

    // preços dos produtos feitos à mão e de alguns gerados, lidos do que acabou de ser gravado
    std::vector<std::pair<int, double>> precos;
    {
        // Reads up to 200 active products in id order, skipping the kit, inside the same
        // transaction, so the rows just written by produtos are visible. The 29 active hand-made
        // products other than the kit always qualify, so the list is never empty and the modulo
        // below never divides by zero.
        auto consulta = b.prepare(tr, QStringLiteral("select first 200 ID_PRODUTO, VL_VENDA from "
                                                     "CAD_PRODUTO where ST_PRODUTO_ATIVO = 'S' "
                                                     "and ID_PRODUTO <> 30 order by ID_PRODUTO"));
        for (const auto& linha : consulta->run(tr, {}).rows)
            precos.emplace_back(linha[0].toInt(), linha[1].toDouble());
    }
    // Customer 2 appears three times among the 14 entries, so it is drawn with weight 3/14; the
    // others once each.
    const int clientes[] = {2, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    int idItem = 0, idReceber = 0, idLog = 0;
    const int total = o.operacoes + 1; // a última fica aberta, do dia
    for (int id = 1; id <= total; ++id) {
        const bool aberta = id == total;
        // Closed operations are spread backwards over about a year. With total 101, id 1 is
        // 100*365/101 + 1 = 362 days ago and id 100 is 365/101 + 1 = 4 days ago. The 365LL keeps
        // the product from overflowing int.
        const QDate dia =
            aberta ? o.hoje : o.hoje.addDays(-static_cast<int>((total - id) * 365LL / total) - 1);
        const int cliente = clientes[rng() % 14];
        // The open operation is always cash; the closed ones draw plans 1 to 3.
        const int plano = aberta ? demo::PlanoAVista : 1 + static_cast<int>(rng() % 3);
        // Only closed operations can be cancelled, roughly one in fifty. The short-circuit means
        // the open one takes no draw here.
        const bool cancelada = !aberta && rng() % 50 == 0;
        // One to three items, each with quantity 1 to 4 at a read-back price.
        const int nItens = 1 + static_cast<int>(rng() % 3);
        double produtosTotal = 0;
        struct It {
            int produto;
            double qt, preco;
        };
        std::vector<It> itens;
        for (int n = 0; n < nItens; ++n) {
            const auto& [produto, preco] = precos[rng() % precos.size()];
            const double qt = 1 + rng() % 4;
            itens.push_back({produto, qt, preco});
            produtosTotal += qt * preco;
        }
        produtosTotal = std::round(produtosTotal * 100) / 100;
        // One in five operations gets a 5% discount rounded to cents, so 50.00 gives 2.50.
        // Cancelled operations keep their row but carry zero totals.
        const double desconto = rng() % 5 == 0 ? std::round(produtosTotal * 5) / 100 : 0.0;
        const double liquido = cancelada ? 0.0 : produtosTotal - desconto;
        // Status is 1 for the open operation, 4 for cancelled and 3 for closed. The open one has
        // no number and no PDV serial, and uses the counter-order natureza with stock movement 6
        // and no financial. Closed ones use natureza cupom 38 with movement 2. Payment is -4 for
        // plan 1, otherwise 3, and the print time of 9 + id % 9 hours and id % 60 minutes is
        // always valid.
        nota({id,
              demo::Empresa,
              aberta ? Value() : Value(id),
              "1",
              aberta      ? 1
              : cancelada ? 4
                          : 3,
              cliente,
              demo::CidadeCaixa,
              dia,
              dia,
              aberta ? demo::NaturezaPedidoBalcao : demo::NaturezaCupom38,
              aberta ? 6 : 2,
              aberta ? "N" : "S",
              cancelada ? 0.0 : produtosTotal,
              cancelada ? 0.0 : desconto,
              liquido,
              liquido,
              demo::VendedorPadrao,
              3.0,
              plano,
              plano == 1 ? -4 : 3,
              QStringLiteral("NC%1").arg(id % 1000, 3, 10, QLatin1Char('0')),
              -1,
              aberta ? Value() : Value("BE091010100011223344"),
              38,
              "SP",
              QTime(9 + id % 9, id % 60)});
        // Items are written for the open operation and the closed ones, never for cancelled ones,
        // numbered from 1 within each operation.
        if (!cancelada) {
            int numero = 0;
            for (const It& it : itens)
                item({++idItem, id, ++numero, it.produto,
                      QStringLiteral("PRODUTO %1").arg(it.produto), it.qt, it.preco, it.preco,
                      it.qt * it.preco, 0.0, 0, 0, 18.0, "N", "N", "000"});
        }
        if (!aberta && !cancelada) {
            const int parcelas = plano == 1 ? 1 : 3;
            for (int p = 0; p < parcelas; ++p) {
                // Each installment is the rounded share, and the last one absorbs the rounding
                // remainder. For 100.00 over 3: 33.33, 33.33 and 33.33 + (100 - 99.99) = 33.34.
                const double valor =
                    std::round(liquido / parcelas * 100) / 100 +
                    (p == parcelas - 1
                         ? liquido - std::round(liquido / parcelas * 100) / 100 * parcelas
                         : 0);
                // Plan 2 is due at 30, 60 and 90 days and plan 3 at 0, 30 and 60, while the single
                // installment of plan 1 is due the same day.
                const QDate vencimento = dia.addDays(plano == 2 ? 30 * (p + 1) : 30 * p);
                // Single-installment receivables are always settled. Others count as paid only
                // when due more than 10 days before hoje, so recent installments stay open.
                const bool paga = plano == 1 || vencimento < o.hoje.addDays(-10);
                // The document number is the operation id followed by a letter per installment
                // ("5/A", "5/B", "5/C"). Paid rows get the due date and full value as settlement,
                // and unpaid rows get nulls.
                receber({++idReceber, id, demo::Empresa, cliente,
                         QStringLiteral("%1/%2").arg(id).arg(QChar(u'A' + p)), dia, vencimento,
                         valor, paga ? Value(vencimento) : Value(), paga ? Value(valor) : Value(),
                         plano == 1 ? -4 : 3, 1, plano == 1 ? 3 : 1, demo::CentroCustoLoja,
                         "VENDA NO CAIXA", 0});
            }
        }
        // Every operation logs an opening at 9:00; closed ones add event 4 (closing) or 5
        // (cancellation) at 9:05.
        registro({++idLog, 1, QDateTime(dia, QTime(9, 0)), 2, id, "Abertura da operação"});
        if (!aberta)
            registro({++idLog, cancelada ? 5 : 4, QDateTime(dia, QTime(9, 5)), 2, id,
                      cancelada ? "Cancelamento do documento" : "Fechamento concluído"});
    }

    // os geradores continuam depois das chaves gravadas aqui
    for (const auto& [gerador, valor] : {std::pair{"GEN_MOV_NF_COMERCIO_ID", total},
                                         {"GEN_MOV_NF_COMERCIO_ITEM_ID", idItem},
                                         {"GEN_MOV_FINANCEIRO_ID_PRY", idReceber},
                                         {"GEN_MOV_LOG_CONTROLE", idLog},
                                         {"GEN_CAD_PESSOA_CD_PESSOA", 10000}})
        b.executeImmediate(tr, QStringLiteral("set generator %1 to %2").arg(gerador).arg(valor));

    // Two update log rows, dated a year and two months before hoje.
    Insersor atualizacao(b, tr, "MOV_LOG_ATUALIZACAO",
                         "NO_LOG_ATUALIZACAO DH_ATUALIZACAO DS_VERSAO");
    atualizacao({1, QDateTime(o.hoje.addYears(-1), QTime(8, 0)), "2024.1"});
    atualizacao({2, QDateTime(o.hoje.addMonths(-2), QTime(8, 0)), "2025.3"});
}

} // namespace

// Dates all data around opcoes.hoje and writes every section in one transaction, committed only
// after all of them succeed.
void GeraDadosDemo(fb::Database& banco, const OpcoesDemo& opcoes)
{
    // Every date in the data is derived from hoje, so an invalid day is rejected before anything
    // is written.
    if (!opcoes.hoje.isValid())
        throw std::invalid_argument("dados de demonstração sem o dia em volta do qual montá-los");
    fb::Transaction tr(banco);
    // produtos draws from this generator for each generated product, so the product count also
    // shifts which operations come out.
    std::mt19937 rng(20261212); // semente fixa: o mesmo demo a cada geração
    // Fixed tables come first because naturezas, products and operations cite their ids.
    tabelasFixas(banco, tr);
    lugares(banco, tr);
    pessoas(banco, tr, opcoes.hoje);
    comerciais(banco, tr);
    regrasIcms(banco, tr, opcoes.hoje);
    naturezas(banco, tr);
    // Must precede operacoes, which reads these prices back and writes items for these ids.
    produtos(banco, tr, opcoes, rng);
    operacoes(banco, tr, opcoes, rng);
    // The one commit: until here none of the rows is committed.
    tr.commit();
}

QString CodigoDeBarrasDemo(int id)
{
    // The same ean13 call used for CD_PRODUTO, so this is the barcode stored for that product id.
    return ean13(1234, id);
}

ConfiguracoesCaixa ConfiguracoesDemo()
{
    ConfiguracoesCaixa c;
    // Model 38 and natureza cupom 38 match the document model and natureza rows written above.
    c.iModeloImpressora = 38;
    c.iImpressoraPedidoOrcamento = 1;
    c.iTipoOPeracao = demo::NaturezaCupom38;
    c.iNossaEmpresa = demo::Empresa;
    c.iCidade = demo::CidadeCaixa;
    c.sEstado = QStringLiteral("SP");
    c.iCliente = demo::ConsumidorFinal;
    // Series "1" matches DS_SERIE_NF of the cupom naturezas.
    c.sSerieCupom = QStringLiteral("1");
    // The same history text the receivables in operacoes carry.
    c.sHistoricoFinanceiro = QStringLiteral("VENDA NO CAIXA");
    c.iCentroCusto = demo::CentroCustoLoja;
    c.iPlanoPagamento = demo::PlanoAVista;
    // Payment type -4, the cash row in FIX_TP_PAGTO.
    c.iFormaPagto = -4;
    c.iVendedorPadrao = demo::VendedorPadrao;
    c.iMotivoFinanc = demo::MotivoDevolucao;
    c.sReceberFechamento = QStringLiteral("S");
    return c;
}
