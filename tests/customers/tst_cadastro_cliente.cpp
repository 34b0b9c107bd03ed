// O cadastro de clientes sem telas: a ficha gravada numa gravação só e lida de volta na ordem em
// que foi escrita, o cliente só com o CPF, as conferências do documento e as recusas que não
// deixam nada gravado.
#include "CadastroDeCliente.h"
#include "CaixaTeste.h"
#include "Documentos.h"
#include "ParadaSilenciosa.h"
#include "Tdm.h"

using teste::CaixaTeste;

namespace
{

// Built with CompletaCPF so its check digits are valid; it is the document of every new client in
// these tests.
const QString CpfNovo = CompletaCPF(QStringLiteral("529982247")); // 52998224725

// Each helper builds a fresh CadastroDeCliente over the test caixa's data module, message sink and
// clock, so messages from one call stay visible in p.mensagens for the checks that follow.
class CadastroDeClientes : public CaixaTeste
{
protected:
    CadastroDeCliente cadastro() { return CadastroDeCliente(caixa().dm, p.mensagens, p.relogio); }
    int conta(const QString& tabela, const QString& onde = QStringLiteral("1=1"))
    {
        // Counts the rows of a table under an optional condition, which defaults to every row.
        return valor(QStringLiteral("select count(*) from %1 where %2").arg(tabela, onde)).toInt();
    }
    // Grava; um aviso que para vira falso.
    bool grava(FichaDoCliente& f, int& id)
    {
        try {
            // Takes the current id (0 for a new client) and stores the returned id; if the call
            // throws, the assignment does not happen and the caller's id is left as it was.
            id = cadastro().grava(f, id);
        } catch (const ParadaSilenciosa&) {
            return false;
        }
        return true;
    }
    // Uma ficha de crediário com os dois endereços, o cônjuge e cinco referências.
    FichaDoCliente fichaCompleta()
    {
        // Starts from nova() so every field not set here keeps the value the class gives it.
        FichaDoCliente f = cadastro().nova();
        f.documento = CpfNovo;
        f.nome = QString::fromUtf8("JOANA D'ARC DOS SANTOS");
        f.rg = "12.345.678-9";
        f.sexo = u'F';
        f.naturalidade = "CAMPINAS";
        f.mae = "MARIA DOS SANTOS";
        f.estadoCivil = 2;
        f.nascimento = QDate(1985, 3, 14);
        f.celular = "(11) 98888-7777";
        f.email = "joana@exemplo.com.br";
        f.residencial = {"13010111", 2, "RUA BARÃO DE JAGUARA", "100", "AP 12", "CENTRO"};
        f.pontoDeReferencia = "PERTO DA CATEDRAL";
        f.anosNoEndereco = "5";
        f.tipoImovel = u'A';
        f.foneResidencial = "(19) 3333-4444";
        f.empresa = "PADARIA BOM PÃO";
        f.cargo = "CONFEITEIRA";
        f.salario = Currency::fromDouble(2850.50);
        f.anosNaEmpresa = "3";
        f.comercial = {"13015000", 2, "AV. FRANCISCO GLICÉRIO", "2000", "", "CENTRO"};
        f.foneComercial = "(19) 3232-1010";
        f.conjuge = "PEDRO DOS SANTOS";
        f.sexoConjuge = u'M';
        // Three commercial slots and two of the three personal slots are filled, so the last
        // personal slot must come back empty.
        f.comerciais[0] = {0, "LOJAS CENTRAIS", "(19) 3000-0001", QDate(2026, 11, 1)};
        f.comerciais[1] = {0, "MAGAZINE DO POVO", "(19) 3000-0002", {}};
        f.comerciais[2] = {0, "CASA DAS TINTAS", "", {}};
        f.pessoais[0] = {0, "ANA VIZINHA", "(19) 99999-0001", {}};
        f.pessoais[1] = {0, "CARLOS PRIMO", "(19) 99999-0002", QDate(2026, 12, 1)};
        return f;
    }
    void falhaNoBanco(const QString& tabela)
    {
        // Creates a database exception and a trigger that raises it before any insert or update on
        // the given table, making the save fail at that table; the fixed trigger name lets a test
        // drop it afterwards.
        executa("create exception e_teste 'linha recusada pelo teste'");
        executa(QStringLiteral("create trigger t_falha_teste for %1 before insert or update as "
                               "begin exception e_teste; end")
                    .arg(tabela));
    }
};

} // namespace

TEST(ConfereDocumento, TamanhoEDigitosDoCPF)
{
    struct Caso {
        QString texto;
        const char* aviso;
    } casos[] = {
        {"", ""},
        {"  ", ""},
        {CpfNovo, ""},
        {"52998224724", "CPF inválido."},
        {"123", "Número do CPF ou CNPJ incorreto."},
        {"529982247255", "Número do CPF ou CNPJ incorreto."},
        {"12345678000199", ""}, // 14: sem conferir os dígitos
    };
    // Empty or blank text gives no warning, eleven digits are checked as a CPF, and any length
    // other than 11 or 14 is refused.
    for (const Caso& k : casos)
        EXPECT_EQ(CadastroDeCliente::confereDocumento(k.texto), QString::fromUtf8(k.aviso))
            << k.texto.toStdString();
}

TEST_F(CadastroDeClientes, ClienteNovoSoComCPFGanhaNomeCodigoESeisReferencias)
{
    FichaDoCliente f = cadastro().nova();
    f.documento = CpfNovo;
    int id = 0;
    // The joined messages are printed on failure to show why the save stopped.
    ASSERT_TRUE(grava(f, id)) << p.mensagens.textos().join('|').toStdString();
    ASSERT_GT(id, 0);
    const QString onde = QStringLiteral("id_pessoa = %1").arg(id);
    // With only a document filled, the name is generated from it.
    EXPECT_EQ(valor("select nm_pessoa from cad_pessoa where " + onde),
              "CLIENTE CPF/CNPJ " + CpfNovo);
    // The client code is the id followed by its check digit.
    EXPECT_EQ(valor("select cd_pessoa from cad_pessoa where " + onde),
              CodigoComDigito(QString::number(id)));
    // The client flag S and the person type F, read as one concatenated value.
    EXPECT_EQ(valor("select ct_cliente || tp_pessoa from cad_pessoa where " + onde), "SF");
    // Six empty referent rows of types 5 and 6 are created even though none was typed, and no
    // address row exists because no address was filled.
    EXPECT_EQ(
        conta("cad_contato_pessoa", onde + " and id_tp_contato in (5, 6) and nm_contato is null"),
        6);
    EXPECT_EQ(conta("cad_contato_pessoa", onde), 6);
    EXPECT_EQ(conta("cad_end_pessoa", onde), 0);
}

TEST_F(CadastroDeClientes, SemNomeNemDocumentoNadaEGravado)
{
    const int pessoas = conta("cad_pessoa");
    FichaDoCliente f = cadastro().nova();
    f.celular = "(11) 90000-0000";
    int id = 0;
    // With neither a name nor a document the save returns normally, but id stays 0 and no row is
    // added.
    ASSERT_TRUE(grava(f, id));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(conta("cad_pessoa"), pessoas);
}

// A ficha inteira vai e volta: cada endereço na sua linha, as referências na ordem escrita, o
// nome com apóstrofo como parâmetro; a edição muda as mesmas linhas.
TEST_F(CadastroDeClientes, FichaCompletaVoltaComoFoiEscritaEAEdicaoMudaAsMesmasLinhas)
{
    FichaDoCliente f = fichaCompleta();
    int id = 0;
    ASSERT_TRUE(grava(f, id)) << p.mensagens.textos().join('|').toStdString();
    const QString onde = QStringLiteral("id_pessoa = %1").arg(id);
    // The residential and commercial addresses give two rows; the empty spouse work address adds
    // none.
    EXPECT_EQ(conta("cad_end_pessoa", onde), 2);
    EXPECT_EQ(conta("cad_contato_pessoa", onde), 4 + 6); // cliente, casa, emprego, cônjuge

    const FichaDoCliente l = cadastro().carrega(id);
    EXPECT_EQ(l.nome, f.nome);
    EXPECT_EQ(l.documento, CpfNovo);
    EXPECT_EQ(l.codigo, CodigoComDigito(QString::number(id)));
    EXPECT_EQ(l.sexo, u'F');
    EXPECT_EQ(l.estadoCivil, 2);
    EXPECT_EQ(l.nascimento, QDate(1985, 3, 14));
    EXPECT_EQ(l.email, f.email);
    EXPECT_EQ(l.residencial.logradouro, f.residencial.logradouro);
    EXPECT_EQ(l.residencial.cep, "13010111");
    EXPECT_EQ(l.pontoDeReferencia, f.pontoDeReferencia);
    EXPECT_EQ(l.anosNoEndereco, "5");
    EXPECT_EQ(l.tipoImovel, u'A');
    EXPECT_EQ(l.foneResidencial, f.foneResidencial);
    EXPECT_EQ(l.salario, Currency::fromDouble(2850.50));
    EXPECT_EQ(l.comercial.logradouro, f.comercial.logradouro);
    EXPECT_TRUE(l.comercialConjuge.vazio());
    EXPECT_EQ(l.conjuge, f.conjuge);
    EXPECT_EQ(l.sexoConjuge, u'M');
    EXPECT_FALSE(l.nascimentoConjuge.isValid()); // a data vazia volta vazia
    EXPECT_EQ(l.comerciais[0].nome, "LOJAS CENTRAIS");
    EXPECT_EQ(l.comerciais[0].confirmacao, QDate(2026, 11, 1));
    EXPECT_EQ(l.comerciais[2].nome, "CASA DAS TINTAS");
    EXPECT_EQ(l.pessoais[1].nome, "CARLOS PRIMO");
    EXPECT_TRUE(l.pessoais[2].nome.isEmpty());

    // Lists the address ids in key order before the edit, so the list can be compared with the one
    // taken afterwards.
    const QString enderecos = valor(QStringLiteral("select list(id_end_pessoa) from (select "
                                                   "id_end_pessoa from cad_end_pessoa where %1 "
                                                   "order by 1)")
                                        .arg(onde));
    FichaDoCliente e = l;
    e.comercial.numero = "2010";
    e.comercialConjuge = {"13020000", 1, "RUA DO CÔNJUGE", "5", "", ""};
    e.comerciais[1].fone = "(19) 3000-0099";
    int mesmo = id;
    // Saving an existing id updates it in place: the same id comes back, the new spouse work
    // address adds one row, and the contact count stays at ten.
    ASSERT_TRUE(grava(e, mesmo)) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(mesmo, id);
    EXPECT_EQ(conta("cad_end_pessoa", onde), 3);
    EXPECT_EQ(conta("cad_contato_pessoa", onde), 10);
    // The old ids form a prefix of the new list, so the two original addresses kept their keys and
    // the new one sorts after them.
    EXPECT_TRUE(valor(QStringLiteral("select list(id_end_pessoa) from (select id_end_pessoa from "
                                     "cad_end_pessoa where %1 order by 1)")
                          .arg(onde))
                    .startsWith(enderecos));
    const FichaDoCliente d = cadastro().carrega(id);
    EXPECT_EQ(d.comercial.numero, "2010");
    EXPECT_EQ(d.residencial.numero, "100");
    EXPECT_EQ(d.comercialConjuge.logradouro, QString::fromUtf8("RUA DO CÔNJUGE"));
    EXPECT_EQ(d.comerciais[1].fone, "(19) 3000-0099");
    // The edited referent keeps its contact id, so the row was updated rather than deleted and
    // inserted again.
    EXPECT_EQ(d.comerciais[1].idContato, l.comerciais[1].idContato);
}

// As referências e os endereços gravados fora da ordem das chaves (pela retaguarda, por outro
// caixa) voltam pela chave, não pela ordem em que o servidor as devolve.
TEST_F(CadastroDeClientes, ReferenciasEEnderecosVoltamPelaOrdemDasChaves)
{
    // Rows are inserted directly with ids out of order, the way another program could have written
    // them.
    executa("insert into cad_pessoa (id_pessoa, cd_pessoa, nm_pessoa, nm_pesquisa, ct_cliente) "
            "values (9000, '90000', 'CLIENTE DA RETAGUARDA', 'CLIENTE DA RETAGUARDA', 'S')");
    for (const auto& [id, nome] :
         {std::pair{9003, "TERCEIRA"}, {9001, "PRIMEIRA"}, {9002, "SEGUNDA"}})
        executa(QStringLiteral("insert into cad_contato_pessoa (id_contato_pessoa, id_pessoa, "
                               "id_tp_contato, nm_contato) values (%1, 9000, 6, '%2')")
                    .arg(id)
                    .arg(QLatin1String(nome)));
    for (const auto& [id, rua] : {std::pair{9102, "RUA NOVA"}, {9101, "RUA ANTIGA"}})
        executa(QStringLiteral("insert into cad_end_pessoa (id_end_pessoa, id_pessoa, id_cidade, "
                               "no_cep, nm_logradouro, st_comercial) values (%1, 9000, 1, "
                               "'01001000', '%2', 'S')")
                    .arg(id)
                    .arg(QLatin1String(rua)));
    // The referents come back as 9001, 9002, 9003, and the commercial address is 9101 even though
    // 9102 was inserted first.
    const FichaDoCliente f = cadastro().carrega(9000);
    EXPECT_EQ(f.comerciais[0].nome, "PRIMEIRA");
    EXPECT_EQ(f.comerciais[1].nome, "SEGUNDA");
    EXPECT_EQ(f.comerciais[2].nome, "TERCEIRA");
    EXPECT_EQ(f.comercial.logradouro, "RUA ANTIGA");
}

TEST_F(CadastroDeClientes, PessoaRecusadaPeloBancoNaoGravaNada)
{
    const int contatos = conta("cad_contato_pessoa"), enderecos = conta("cad_end_pessoa");
    // The trigger makes the person insert fail.
    falhaNoBanco("cad_pessoa");
    FichaDoCliente f = fichaCompleta();
    int id = 0;
    EXPECT_FALSE(grava(f, id));
    const QString aviso = p.mensagens.textos().join('|');
    // After a fixed prefix and a CR, the message names the step that failed and then ends by
    // saying that nothing was saved.
    EXPECT_TRUE(
        aviso.startsWith("Erro ao salvar dados do Cliente, com a mensagem:\rDados pessoais: "))
        << aviso.toStdString();
    EXPECT_TRUE(aviso.endsWith("Nada foi gravado.")) << aviso.toStdString();
    // No person with this CPF and unchanged contact and address counts show that nothing from the
    // save remained.
    EXPECT_EQ(conta("cad_pessoa", "no_cnpj_cpf = '" + CpfNovo + "'"), 0);
    EXPECT_EQ(conta("cad_contato_pessoa"), contatos);
    EXPECT_EQ(conta("cad_end_pessoa"), enderecos);
}

TEST_F(CadastroDeClientes, EnderecoRecusadoEAvisadoENadaFicaGravado)
{
    const int pessoas = conta("cad_pessoa"), contatos = conta("cad_contato_pessoa");
    // This time the failure is on the address table, so the person and contacts written before it
    // must not remain.
    falhaNoBanco("cad_end_pessoa");
    FichaDoCliente f = fichaCompleta();
    int id = 0;
    EXPECT_FALSE(grava(f, id));
    EXPECT_TRUE(
        p.mensagens.textos().join('|').contains(QString::fromUtf8("Endereço residencial: ")))
        << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(conta("cad_pessoa"), pessoas);
    EXPECT_EQ(conta("cad_contato_pessoa"), contatos);

    // o caixa segue: sem a falha, a mesma ficha grava
    executa("drop trigger t_falha_teste");
    // The messages are cleared so the retry's check sees only new ones.
    p.mensagens.limpa();
    id = 0;
    EXPECT_TRUE(grava(f, id)) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(conta("cad_pessoa"), pessoas + 1);
}

TEST_F(CadastroDeClientes, EnderecoPelaMetadeAvisaEmPortuguesENaoGravaNada)
{
    const int pessoas = conta("cad_pessoa");
    FichaDoCliente f = fichaCompleta();
    // A city of -1 while the CEP and street are filled makes the commercial address partial; the
    // save is refused with a single message and no person row.
    f.comercial.cidade = -1;
    int id = 0;
    EXPECT_FALSE(grava(f, id));
    EXPECT_EQ(p.mensagens.textos(),
              QStringList{QString::fromUtf8("Informe a cidade, o CEP e o logradouro do "
                                            "endereço comercial, ou deixe-o todo em branco.\rNada "
                                            "foi gravado.")});
    EXPECT_EQ(conta("cad_pessoa"), pessoas);
}

TEST_F(CadastroDeClientes, DocumentoENomeRepetidosEOProprioNaoConta)
{
    FichaDoCliente f = fichaCompleta();
    int id = 0;
    ASSERT_TRUE(grava(f, id));
    // The second argument is the id to ignore: 0 ignores no one, and the client's own id excludes
    // its own row.
    EXPECT_TRUE(cadastro().existeDocumento(CpfNovo, 0));
    EXPECT_FALSE(cadastro().existeDocumento(CpfNovo, id));
    // The name lookup ignores case, and a text built to break out of the quotes matches no one.
    EXPECT_TRUE(cadastro().existeNome(QString::fromUtf8("joana d'arc dos santos"), 0));
    EXPECT_FALSE(cadastro().existeNome("' or 1=1 --", 0));

    // A 14-digit document is stored exactly as given.
    cadastro().atualizaDocumento(id, "12345678000199");
    EXPECT_EQ(
        valor(QStringLiteral("select no_cnpj_cpf from cad_pessoa where id_pessoa = %1").arg(id)),
        "12345678000199");
}
