/*
 * Edits one customer's credit form through the keyboard. F2 saves the form and starts a blank
 * customer; F3 saves the document and the form, then reloads it; F6 discards the edits; Esc or
 * closing the window saves before leaving. The widgets are built with the campos helpers in Tab
 * order. mostra copies a FichaDoCliente into them and lida copies it back, while CadastroDeCliente
 * does the loading and saving. m_modo and m_idPessoa decide whether a save updates a person or
 * creates one; after a successful save the dialog switches to Existente with the returned id. An
 * event filter runs the format and duplicate checks when the operator leaves the CPF or Name
 * field.
 */
#include "UnCadastroClienteLista.h"

#include "CamposDaFicha.h"
#include "ComboPesquisa.h"
#include "FalhasDoBanco.h"
#include "Guarda.h"
#include "Mensagens.h"
#include "ParadaSilenciosa.h"
#include "Query.h"
#include "Tdm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace
{

const QString TituloDoAviso = QStringLiteral("Aviso do Sitema"); // o título de sempre

// The grid belongs to the new group box, so campo, which parents widgets to grade->parentWidget(),
// places the fields inside the box.
QGridLayout* grupo(QWidget* pai, QVBoxLayout* coluna, const QString& titulo)
{
    auto* caixa = new QGroupBox(titulo, pai);
    coluna->addWidget(caixa);
    return new QGridLayout(caixa);
}

QLabel* dicas(QWidget* pai)
{
    // The same hint strip is added above and below the scrolling form.
    auto* l = new QLabel(QString::fromUtf8("F2 - Novo Cliente      F3 - Salvar Alterações      "
                                           "F6 - Cancelar      ESC - Fechar"),
                         pai);
    l->setStyleSheet("background-color: #dde6f0; font-weight: bold; padding: 4px;");
    return l;
}

} // namespace

// montaTela must run first so the widgets exist. The lookup lists are filled before CarregaCliente
// or NovoCliente, because mostra selects estado civil and the cities by key in those lists.
TfrmCadastroClienteLista::TfrmCadastroClienteLista(const ServicosCaixa& caixa, Modo modo,
                                                   int idPessoa, QWidget* pai)
    : QDialog(pai), m_caixa(caixa), m_cadastro(caixa.dm, caixa.mensagens, caixa.relogio),
      m_modo(modo), m_idPessoa(idPessoa)
{
    montaTela();
    Tdm& dm = m_caixa.dm;
    Guarda(m_caixa.mensagens, [&] {
        // Closing and reopening each lookup query re-reads its rows before the lists are filled
        // from it.
        for (fb::Query* q : {&dm.IBQ_estado_civil, &dm.IBQ_TAB_CIDADE}) {
            q->close();
            q->open();
        }
        lkEstadoCivil->carrega(dm.IBQ_estado_civil, "ID_ESTADO_CIVIL", "DS_ESTADO_CIVIL");
        // All three address city lists are filled from the same city query.
        for (EnderecoNaTela* e : {residencial, comercial, comercialConjuge})
            e->cidade()->carrega(dm.IBQ_TAB_CIDADE, "ID_CIDADE", "NM_CIDADE");
        if (m_modo == Existente)
            CarregaCliente();
        else
            NovoCliente();
    });
}

// EnderecoNaTela is a plain class with no QObject parent, so Qt never deletes it. Its widgets
// belong to the dialog and are not deleted here.
TfrmCadastroClienteLista::~TfrmCadastroClienteLista()
{
    delete residencial;
    delete comercial;
    delete comercialConjuge;
}

// ---------------------------------------------------------------- tela

void TfrmCadastroClienteLista::montaTela()
{
    setObjectName("frmCadastroClienteLista");
    setWindowTitle(QStringLiteral("Cadastro de Cliente"));
    // The form widget has no parent here; QScrollArea::setWidget takes ownership of it.
    auto* ficha = new QWidget;
    ficha->setObjectName("ficha");
    auto* coluna = new QVBoxLayout(ficha);
    // A ordem de criação é a ordem do Tab: a de uma ficha de crediário.
    coluna->addWidget(dadosPessoais(ficha));
    coluna->addWidget(enderecoResidencial(ficha));
    coluna->addWidget(dadosComerciais(ficha));
    coluna->addWidget(dadosConjuge(ficha));
    coluna->addWidget(referencias(ficha, QString::fromUtf8("Referências Comerciais"), "mskNmLoja",
                                  "mskFoneLoja", "dtConfirmacaoLoja", mskNmLoja, mskFoneLoja,
                                  dtConfirmacaoLoja));
    coluna->addWidget(referencias(ficha, QString::fromUtf8("Referências Pessoais"),
                                  "mskNmPessoaContato", "mskFonePessoaContato", "dtPessoaContato",
                                  mskNmPessoaContato, mskFonePessoaContato, dtPessoaContato));

    rolagem = new QScrollArea(this);
    rolagem->setObjectName("rolagem");
    rolagem->setWidget(ficha);
    rolagem->setWidgetResizable(true);
    // The scroll area itself stays out of the Tab chain, so Tab goes from field to field.
    rolagem->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dicas(this));
    layout->addWidget(rolagem, 1);
    layout->addWidget(dicas(this));

    // Cabe num terminal de 1024×768 (ou na tela que houver); a ficha rola dentro.
    QSize tamanho(ficha->sizeHint().width() + 40, 700);
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        tamanho = tamanho.boundedTo(tela->availableGeometry().size() - QSize(20, 40));
    resize(tamanho);

    // Only these two fields get the filter; eventFilter runs mskCPFExit and mskNomeExit from their
    // FocusOut.
    for (QLineEdit* e : {mskCPF, mskNome})
        e->installEventFilter(this);
}

QWidget* TfrmCadastroClienteLista::dadosPessoais(QWidget* pai)
{
    auto* caixa = new QGroupBox(QStringLiteral("Dados Pessoais"), pai);
    auto* g = new QGridLayout(caixa);
    // A length of 14 fits an unpunctuated CNPJ; confereDocumento accepts 11 or 14 characters.
    mskCPF = campos::texto(g, 0, 0, QStringLiteral("CPF/CNPJ:"), "mskCPF", 14);
    mskNome = campos::texto(g, 0, 2, QStringLiteral("Nome:"), "mskNome", 50);
    mskCodigo = campos::texto(g, 1, 0, QString::fromUtf8("Código:"), "mskCodigo", 15);
    // The code is only shown, never typed. It comes from mostra or from the save, and Tab skips
    // it.
    mskCodigo->setReadOnly(true);
    mskCodigo->setFocusPolicy(Qt::NoFocus);
    mskRG = campos::texto(g, 1, 2, QStringLiteral("IE/RG:"), "mskRG", 18);
    // Index 0 is Masculino and 1 is Feminino; mostra and lida map 'F' to 1.
    rgSexo = new GrupoDeOpcoes(QStringLiteral("Sexo"),
                               {QStringLiteral("Masculino"), QStringLiteral("Feminino")}, "rgSexo",
                               caixa);
    g->addWidget(rgSexo, 2, 0, 1, 2);
    dtCadastro = campos::data(g, 2, 2, QStringLiteral("Cadastro:"), "dtCadastro");
    mskNaturalidade =
        campos::texto(g, 3, 0, QStringLiteral("Naturalidade:"), "mskNaturalidade", 30);
    lkEstadoCivil = campos::lista(g, 3, 2, QStringLiteral("Estado Civil:"), "lkEstadoCivil");
    msknmPai = campos::texto(g, 4, 0, QStringLiteral("Pai:"), "msknmPai", 50);
    mskNmMae = campos::texto(g, 4, 2, QString::fromUtf8("Mãe:"), "mskNmMae", 50);
    dtNascimento = campos::data(g, 5, 0, QStringLiteral("Nascimento:"), "dtNascimento");
    mskFoneCelular = campos::texto(g, 5, 2, QStringLiteral("Fone Celular:"), "mskFoneCelular", 20);
    mskEmail = campos::texto(g, 6, 0, QStringLiteral("E-mail:"), "mskEmail", 50);
    return caixa;
}

QWidget* TfrmCadastroClienteLista::enderecoResidencial(QWidget* pai)
{
    auto* caixa = new QGroupBox(QString::fromUtf8("Endereço Residencial"), pai);
    auto* g = new QGridLayout(caixa);
    residencial = new EnderecoNaTela(g, 0, QStringLiteral("EndRes"));
    g->addWidget(new QLabel(QStringLiteral("Ponto de Referência"), caixa), 3, 0);
    MmnmReferencia = new QPlainTextEdit(caixa);
    MmnmReferencia->setObjectName("MmnmReferencia");
    // Tab leaves the box instead of inserting a tab character, keeping the Tab order through the
    // form.
    MmnmReferencia->setTabChangesFocus(true);
    MmnmReferencia->setMaximumHeight(60);
    g->addWidget(MmnmReferencia, 3, 1, 1, 3);
    mskEndResQt_tempo_reside =
        campos::anos(g, 4, 0, QStringLiteral("Tempo que Reside:"), "mskEndResQt_tempo_reside");
    g->addWidget(new QLabel(QStringLiteral("Anos"), caixa), 4, 2);
    // The indices 0, 1 and 2 correspond to the letters "PAO" that lida reads back.
    RgTipoImovel = new GrupoDeOpcoes(
        QString::fromUtf8("Tipo de Imóvel"),
        {QString::fromUtf8("Próprio"), QStringLiteral("Alugado"), QStringLiteral("Outros")},
        "RgTipoImovel", caixa);
    g->addWidget(RgTipoImovel, 5, 0, 1, 2);
    mskFoneResidencial =
        campos::texto(g, 5, 2, QString::fromUtf8("Fone Residêncial:"), "mskFoneResidencial", 20);
    return caixa;
}

QWidget* TfrmCadastroClienteLista::dadosComerciais(QWidget* pai)
{
    auto* bloco = new QWidget(pai);
    auto* coluna = new QVBoxLayout(bloco);
    // Zero margins keep the two stacked group boxes aligned with the other boxes in the column.
    coluna->setContentsMargins(0, 0, 0, 0);
    QGridLayout* g = grupo(bloco, coluna, QStringLiteral("Dados Comerciais"));
    mskNmEmpresa = campos::texto(g, 0, 0, QStringLiteral("Empresa:"), "mskNmEmpresa", 40);
    msknmDepartamento =
        campos::texto(g, 0, 2, QStringLiteral("Departamento:"), "msknmDepartamento", 30);
    mskdsCargo = campos::texto(g, 1, 0, QStringLiteral("Cargo:"), "mskdsCargo", 30);
    CurVl_Salario = campos::valor(g, 1, 2, QString::fromUtf8("Salário:"), "CurVl_Salario");
    mskQt_tempo_empresa =
        campos::anos(g, 2, 0, QStringLiteral("Tempo de Empresa (Anos):"), "mskQt_tempo_empresa");
    g = grupo(bloco, coluna, QString::fromUtf8("Endereço Comercial"));
    comercial = new EnderecoNaTela(g, 0, QStringLiteral("EndCom"));
    mskFoneComercial =
        campos::texto(g, 3, 0, QStringLiteral("Fone Comercial:"), "mskFoneComercial", 20);
    return bloco;
}

QWidget* TfrmCadastroClienteLista::dadosConjuge(QWidget* pai)
{
    auto* bloco = new QWidget(pai);
    auto* coluna = new QVBoxLayout(bloco);
    coluna->setContentsMargins(0, 0, 0, 0);
    QGridLayout* g = grupo(bloco, coluna, QString::fromUtf8("Dados Cônjuge"));
    msknmConjuge = campos::texto(g, 0, 0, QStringLiteral("Nome:"), "msknmConjuge", 40);
    RgSexoConjuge = new GrupoDeOpcoes(QStringLiteral("Sexo"),
                                      {QStringLiteral("Masculino"), QStringLiteral("Feminino")},
                                      "RgSexoConjuge", g->parentWidget());
    g->addWidget(RgSexoConjuge, 0, 2, 1, 2);
    dtNascimentoConjuge =
        campos::data(g, 1, 0, QStringLiteral("Nascimento:"), "dtNascimentoConjuge");
    mskNmEmpresaConjuge =
        campos::texto(g, 1, 2, QStringLiteral("Empresa:"), "mskNmEmpresaConjuge", 40);
    mskCargoConjuge = campos::texto(g, 2, 0, QStringLiteral("Cargo:"), "mskCargoConjuge", 30);
    CurVl_salario_conjuge =
        campos::valor(g, 2, 2, QString::fromUtf8("Salário:"), "CurVl_salario_conjuge");
    mskQt_tempo_empresa_conjuge = campos::anos(g, 3, 0, QStringLiteral("Tempo de Empresa (Anos):"),
                                               "mskQt_tempo_empresa_conjuge");
    g = grupo(bloco, coluna, QString::fromUtf8("Endereço Comercial Cônjuge"));
    comercialConjuge = new EnderecoNaTela(g, 0, QStringLiteral("EndConj"));
    mskFoneConjuge =
        campos::texto(g, 3, 0, QStringLiteral("Fone Comercial:"), "mskFoneConjuge", 20);
    return bloco;
}

QWidget* TfrmCadastroClienteLista::referencias(QWidget* pai, const QString& titulo,
                                               const char* nome, const char* fone, const char* data,
                                               std::array<QLineEdit*, 3>& nomes,
                                               std::array<QLineEdit*, 3>& fones,
                                               std::array<QLineEdit*, 3>& datas)
{
    auto* caixa = new QGroupBox(titulo, pai);
    auto* g = new QGridLayout(caixa);
    // The label text is chosen by comparing nome with "mskNmLoja", so only the commercial call
    // gets store labels. The loop gives each row the object-name suffix 1 to 3, and columns 0, 2
    // and 4 hold the name, phone and date.
    const bool lojas = QByteArray(nome) == "mskNmLoja";
    for (int i = 0; i < 3; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        nomes[i] = campos::texto(
            g, i, 0, lojas ? QStringLiteral("Nome da Loja") : QStringLiteral("Nome da Pessoa"),
            (QByteArray(nome) + n).constData(), 40);
        fones[i] = campos::texto(
            g, i, 2, lojas ? QStringLiteral("Fone da Loja") : QStringLiteral("Fone da Pessoa"),
            (QByteArray(fone) + n).constData(), 20);
        datas[i] = campos::data(g, i, 4, QString::fromUtf8("Data Confirmação:"),
                                (QByteArray(data) + n).constData());
    }
    return caixa;
}

// ---------------------------------------------------------------- a ficha na tela

void TfrmCadastroClienteLista::mostra(const FichaDoCliente& f)
{
    mskCPF->setText(f.documento);
    mskNome->setText(f.nome);
    mskCodigo->setText(f.codigo);
    mskRG->setText(f.rg);
    // Only 'F' selects Feminino; any other letter shows Masculino.
    rgSexo->escolhe(f.sexo == u'F' ? 1 : 0);
    campos::escreveData(dtCadastro, f.cadastro);
    mskNaturalidade->setText(f.naturalidade);
    msknmPai->setText(f.pai);
    mskNmMae->setText(f.mae);
    campos::escreveChave(lkEstadoCivil, f.estadoCivil);
    campos::escreveData(dtNascimento, f.nascimento);
    mskFoneCelular->setText(f.celular);
    mskEmail->setText(f.email);
    residencial->escreve(f.residencial);
    MmnmReferencia->setPlainText(f.pontoDeReferencia);
    mskEndResQt_tempo_reside->setText(f.anosNoEndereco);
    // P selects 0 and A selects 1; any other letter selects Outros.
    RgTipoImovel->escolhe(f.tipoImovel == u'P' ? 0 : f.tipoImovel == u'A' ? 1 : 2);
    mskFoneResidencial->setText(f.foneResidencial);
    mskNmEmpresa->setText(f.empresa);
    msknmDepartamento->setText(f.departamento);
    mskdsCargo->setText(f.cargo);
    campos::escreveValor(CurVl_Salario, f.salario);
    mskQt_tempo_empresa->setText(f.anosNaEmpresa);
    comercial->escreve(f.comercial);
    mskFoneComercial->setText(f.foneComercial);
    msknmConjuge->setText(f.conjuge);
    // For the spouse only 'M' selects Masculino; any other letter shows Feminino, the default of a
    // new form.
    RgSexoConjuge->escolhe(f.sexoConjuge == u'M' ? 0 : 1);
    campos::escreveData(dtNascimentoConjuge, f.nascimentoConjuge);
    mskNmEmpresaConjuge->setText(f.empresaConjuge);
    mskCargoConjuge->setText(f.cargoConjuge);
    campos::escreveValor(CurVl_salario_conjuge, f.salarioConjuge);
    mskQt_tempo_empresa_conjuge->setText(f.anosNaEmpresaConjuge);
    comercialConjuge->escreve(f.comercialConjuge);
    mskFoneConjuge->setText(f.foneConjuge);
    for (int i = 0; i < 3; ++i) {
        mskNmLoja[i]->setText(f.comerciais[i].nome);
        mskFoneLoja[i]->setText(f.comerciais[i].fone);
        campos::escreveData(dtConfirmacaoLoja[i], f.comerciais[i].confirmacao);
        // The loaded contact ids stay in the dialog so lida hands them back, and grava can tell
        // loaded rows from new ones (0).
        m_idsLojas[i] = f.comerciais[i].idContato;
        mskNmPessoaContato[i]->setText(f.pessoais[i].nome);
        mskFonePessoaContato[i]->setText(f.pessoais[i].fone);
        campos::escreveData(dtPessoaContato[i], f.pessoais[i].confirmacao);
        m_idsPessoas[i] = f.pessoais[i].idContato;
    }
    // The code field is read-only, so lida takes the code from m_codigo rather than from the
    // widget.
    m_codigo = f.codigo;
}

FichaDoCliente TfrmCadastroClienteLista::lida() const
{
    FichaDoCliente f;
    // Only the document is trimmed; the other texts go to the form as typed.
    f.documento = mskCPF->text().trimmed();
    f.nome = mskNome->text();
    f.codigo = m_codigo;
    f.rg = mskRG->text();
    f.sexo = rgSexo->escolhida() == 1 ? u'F' : u'M';
    f.cadastro = campos::leData(dtCadastro);
    f.naturalidade = mskNaturalidade->text();
    f.pai = msknmPai->text();
    f.mae = mskNmMae->text();
    f.estadoCivil = campos::leChave(lkEstadoCivil);
    f.nascimento = campos::leData(dtNascimento);
    f.celular = mskFoneCelular->text();
    f.email = mskEmail->text();
    f.residencial = residencial->le();
    f.pontoDeReferencia = MmnmReferencia->toPlainText();
    f.anosNoEndereco = mskEndResQt_tempo_reside->text();
    // A checked index of -1 is clamped to 0 and gives 'P'; index 1 gives 'A'.
    f.tipoImovel = QStringLiteral("PAO").at(std::max(0, RgTipoImovel->escolhida()));
    f.foneResidencial = mskFoneResidencial->text();
    f.empresa = mskNmEmpresa->text();
    f.departamento = msknmDepartamento->text();
    f.cargo = mskdsCargo->text();
    f.salario = campos::leValor(CurVl_Salario);
    f.anosNaEmpresa = mskQt_tempo_empresa->text();
    f.comercial = comercial->le();
    f.foneComercial = mskFoneComercial->text();
    f.conjuge = msknmConjuge->text();
    // Only index 0 reads as 'M', so -1 gives 'F' here, while for the customer's sex -1 gives 'M'.
    f.sexoConjuge = RgSexoConjuge->escolhida() == 0 ? u'M' : u'F';
    f.nascimentoConjuge = campos::leData(dtNascimentoConjuge);
    f.empresaConjuge = mskNmEmpresaConjuge->text();
    f.cargoConjuge = mskCargoConjuge->text();
    f.salarioConjuge = campos::leValor(CurVl_salario_conjuge);
    f.anosNaEmpresaConjuge = mskQt_tempo_empresa_conjuge->text();
    f.comercialConjuge = comercialConjuge->le();
    f.foneConjuge = mskFoneConjuge->text();
    for (int i = 0; i < 3; ++i) {
        f.comerciais[i] = {m_idsLojas[i], mskNmLoja[i]->text(), mskFoneLoja[i]->text(),
                           campos::leData(dtConfirmacaoLoja[i])};
        f.pessoais[i] = {m_idsPessoas[i], mskNmPessoaContato[i]->text(),
                         mskFonePessoaContato[i]->text(), campos::leData(dtPessoaContato[i])};
    }
    return f;
}

// ---------------------------------------------------------------- operações

void TfrmCadastroClienteLista::NovoCliente()
{
    // Tudo em branco, os salários também: o de um cliente não pode ir com o seguinte.
    mostra(m_cadastro.nova());
    m_modo = Novo;
    m_idPessoa = 0;
    // ensureWidgetVisible scrolls the form back to the first field.
    mskCPF->setFocus();
    rolagem->ensureWidgetVisible(mskCPF);
}

void TfrmCadastroClienteLista::CarregaCliente()
{
    m_modo = Existente;
    // The load goes through m_caixa.falhas.repete, and mostra shows the form it returns.
    mostra(m_caixa.falhas.repete([this] { return m_cadastro.carrega(m_idPessoa); }));
    mskCPF->setFocus();
}

void TfrmCadastroClienteLista::GravaCliente()
{
    // Override cursors stack, so the single restore on each path (the catch rethrows after
    // restoring) keeps the wait cursor from being left on when grava throws.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FichaDoCliente f = lida();
    int id = 0;
    try {
        // In Novo mode the id passed is 0, so grava creates the person even if m_idPessoa holds a
        // stale value.
        id = m_cadastro.grava(f, m_modo == Existente ? m_idPessoa : 0);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (id == 0)
        return; // sem nome nem documento: nada a gravar
    // Gravado, o cliente existe: a próxima gravação desta ficha o altera, não cria outro.
    m_idPessoa = id;
    m_modo = Existente;
    // grava takes the form by reference, so the name, code and reference ids are copied from f
    // after it returns. The name may have been replaced by grava's rule for a form with a document
    // and no name. The ids let the next save tell loaded rows from new ones.
    mskNome->setText(f.nome);
    mskCodigo->setText(f.codigo);
    m_codigo = f.codigo;
    for (int i = 0; i < 3; ++i) {
        m_idsLojas[i] = f.comerciais[i].idContato;
        m_idsPessoas[i] = f.pessoais[i].idContato;
    }
    fb::Query& clientes = m_caixa.dm.IBQ_CLIENTE;
    // Reopening the client query makes it read its rows again after this save.
    clientes.close();
    clientes.open();
}

void TfrmCadastroClienteLista::AtualizaCPF()
{
    // A new customer has no row yet; its document is saved by GravaCliente.
    if (m_idPessoa > 0)
        m_cadastro.atualizaDocumento(m_idPessoa, mskCPF->text().trimmed());
}

void TfrmCadastroClienteLista::mskCPFExit()
{
    const QString t = mskCPF->text().trimmed();
    if (t.isEmpty())
        return;
    // A malformed document, for example one with 3 characters, warns, puts the focus back on the
    // field and stops the caller's Guarda block with ParadaSilenciosa. A duplicate only warns and
    // the text is kept.
    if (const QString aviso = CadastroDeCliente::confereDocumento(t); !aviso.isEmpty()) {
        m_caixa.mensagens.aviso(aviso);
        mskCPF->setFocus();
        throw ParadaSilenciosa();
    }
    // Passing m_idPessoa keeps a person being edited from matching their own document.
    if (m_cadastro.existeDocumento(t, m_idPessoa))
        m_caixa.mensagens.aviso(QStringLiteral("Já existe uma Pessoa com este CPF"), TituloDoAviso);
}

void TfrmCadastroClienteLista::mskNomeExit()
{
    const QString nome = mskNome->text().trimmed();
    // Only for a new customer: the trimmed name is compared with every other person's name,
    // ignoring case.
    if (m_idPessoa == 0 && !nome.isEmpty() && m_cadastro.existeNome(nome, 0))
        m_caixa.mensagens.aviso(QStringLiteral("Já existe uma Pessoa com este nome"),
                                TituloDoAviso);
}

QString TfrmCadastroClienteLista::documentoParaOFechamento() const
{
    const QString t = mskCPF->text().trimmed();
    // Any other length gives an empty string; for example, 10 characters returns nothing.
    return t.size() == 11 || t.size() == 14 ? t : QString();
}

// ---------------------------------------------------------------- teclado e saída

void TfrmCadastroClienteLista::keyPressEvent(QKeyEvent* e)
{
    Mensagens& m = m_caixa.mensagens;
    switch (e->key()) {
    // If GravaCliente throws (refused or failed), NovoCliente does not run, so the refused form
    // stays on screen.
    case Qt::Key_F2:
        Guarda(m, [this] {
            GravaCliente();
            NovoCliente();
        });
        return;
    case Qt::Key_F3:
        // After the save, m_idPessoa > 0 means a person exists, and reloading shows what the
        // database now holds.
        Guarda(m, [this] {
            AtualizaCPF();
            GravaCliente();
            if (m_idPessoa > 0)
                CarregaCliente();
        });
        return;
    case Qt::Key_F6:
        // F6 saves nothing: it reloads the stored person or clears the new form.
        Guarda(m, [this] {
            if (m_modo == Existente)
                CarregaCliente();
            else
                NovoCliente();
        });
        return;
    default:
        // The default handler turns Esc into reject(), which is overridden to save first.
        QDialog::keyPressEvent(e); // Esc: reject(), que grava antes de sair
    }
}

bool TfrmCadastroClienteLista::eventFilter(QObject* objeto, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && !m_conferindo && !m_saindo) {
        // Só quando o operador sai do campo (Tab, clique): não quando um aviso toma o foco.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(e)->reason();
        if (motivo == Qt::TabFocusReason || motivo == Qt::BacktabFocusReason ||
            motivo == Qt::MouseFocusReason || motivo == Qt::ShortcutFocusReason) {
            // mskCPFExit moves focus and shows messages, which can raise another FocusOut while
            // this check runs. m_conferindo keeps that nested event from starting a second check.
            m_conferindo = true;
            Guarda(m_caixa.mensagens, [&] {
                if (objeto == mskCPF)
                    mskCPFExit();
                else if (objeto == mskNome)
                    mskNomeExit();
            });
            m_conferindo = false;
        }
    }
    // The event is always passed on, so the field still handles its own focus change.
    return QDialog::eventFilter(objeto, e);
}

void TfrmCadastroClienteLista::saiGravando()
{
    // sai becomes true only when the block reaches its end. Any exception that leaves the block
    // keeps the dialog open.
    bool sai = false;
    Guarda(m_caixa.mensagens, [&] {
        try {
            AtualizaCPF();
            GravaCliente();
        } catch (const ParadaSilenciosa&) {
            // Recusada e avisada: o operador decide; ficando, nada do que digitou se perde.
            if (!m_caixa.mensagens.pergunta(QString::fromUtf8(
                    "Os dados do cliente não foram gravados.\rSair do cadastro sem gravar?")))
                throw;
        }
        sai = true;
    });
    if (!sai)
        return;
    // m_saindo is set before hiding, so focus leaving CPF or Name during the close runs no check,
    // and a later closeEvent is accepted directly.
    m_saindo = true;
    QDialog::reject();
}

void TfrmCadastroClienteLista::reject()
{
    // Every reject path, Esc included, goes through the save before the dialog closes.
    saiGravando();
}

void TfrmCadastroClienteLista::closeEvent(QCloseEvent* e)
{
    if (m_saindo) {
        e->accept();
        return;
    }
    // A close from the title bar is refused here and turned into saiGravando. saiGravando closes
    // through QDialog::reject only when the save succeeds or the operator agrees to leave unsaved.
    e->ignore();
    saiGravando();
}
