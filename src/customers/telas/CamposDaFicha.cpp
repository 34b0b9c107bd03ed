/*
 * Builds the labelled input fields of the customer credit form on a grid layout, and converts
 * their text to and from typed values. Every builder goes through campo, which puts the label in
 * the given column and the editor in the next one, so each field takes two grid columns. Masked
 * fields (date, CEP) use CampoComMascara so typing starts at the first position. The read and
 * write helpers pair with the builders: dates as dd/MM/yyyy, money with dots and a decimal comma,
 * and list keys where -1 or any non-positive key means none. GrupoDeOpcoes gives radio buttons ids
 * equal to their position, and EnderecoNaTela lays one address over three grid rows.
 */
#include "CamposDaFicha.h"

#include "ComboPesquisa.h"
#include "ConversaoBr.h"
#include "FormatFloat.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace campos
{

namespace
{

// Um campo com máscara (data, CEP) ainda vazio recebe o cursor no começo, por qualquer caminho
// que o foco chegue: sem isso o primeiro dígito cai depois da máscara e nada entra.
class CampoComMascara : public QLineEdit
{
public:
    CampoComMascara(const QString& mascara, QWidget* pai) : QLineEdit(pai)
    {
        setInputMask(mascara);
    }

protected:
    // The base handler runs first, so the cursor move made afterwards is the one that stays.
    void focusInEvent(QFocusEvent* e) override
    {
        QLineEdit::focusInEvent(e);
        vaiParaOComeco();
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        QLineEdit::mousePressEvent(e);
        vaiParaOComeco();
    }

private:
    void vaiParaOComeco()
    {
        // With no digit, the text holds only the mask's separators (for a date, the two slashes),
        // so the field counts as empty. Once any digit is typed, the cursor stays where the
        // operator put it.
        if (!text().contains(QRegularExpression(QStringLiteral("[0-9]"))))
            setCursorPosition(0);
    }
};

// The label and the editor are both parented to the grid's widget. The buddy lets the label's
// mnemonic focus the editor. An empty mask gives a plain QLineEdit.
QLineEdit* campo(QGridLayout* grade, int linha, int coluna, const QString& rotulo, const char* nome,
                 const QString& mascara = QString())
{
    QWidget* pai = grade->parentWidget();
    auto* l = new QLabel(rotulo, pai);
    QLineEdit* e = mascara.isEmpty() ? new QLineEdit(pai) : new CampoComMascara(mascara, pai);
    e->setObjectName(QString::fromLatin1(nome));
    l->setBuddy(e);
    grade->addWidget(l, linha, coluna);
    grade->addWidget(e, linha, coluna + 1);
    return e;
}

// Shared by leData and escreveData, so a date written to a field reads back unchanged.
const QString FormatoData = QStringLiteral("dd/MM/yyyy");

} // namespace

QLineEdit* texto(QGridLayout* grade, int linha, int coluna, const QString& rotulo, const char* nome,
                 int tamanho)
{
    QLineEdit* e = campo(grade, linha, coluna, rotulo, nome);
    e->setMaxLength(tamanho);
    return e;
}

QLineEdit* data(QGridLayout* grade, int linha, int coluna, const QString& rotulo, const char* nome)
{
    // In the mask, 9 requires a digit and _ is the blank shown. A blank field holds only the
    // separators, which do not parse as dd/MM/yyyy, so leData returns an invalid QDate, the form's
    // empty date.
    QLineEdit* e = campo(grade, linha, coluna, rotulo, nome, QStringLiteral("99/99/9999;_"));
    e->setMaximumWidth(110);
    return e;
}

QLineEdit* valor(QGridLayout* grade, int linha, int coluna, const QString& rotulo, const char* nome)
{
    QLineEdit* e = campo(grade, linha, coluna, rotulo, nome);
    // Up to 12 digits or dots, then an optional comma with at most two digits. For example,
    // "1.234,56" is accepted and "12,345" is refused at the third decimal.
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9.]{0,12}(,[0-9]{0,2})?")), e));
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(140);
    return e;
}

QLineEdit* anos(QGridLayout* grade, int linha, int coluna, const QString& rotulo, const char* nome)
{
    QLineEdit* e = campo(grade, linha, coluna, rotulo, nome);
    // The range 0 to 999 and the length of 3 agree, so no digit count beyond 999 can be typed.
    e->setValidator(new QIntValidator(0, 999, e));
    e->setMaxLength(3);
    e->setMaximumWidth(60);
    return e;
}

QLineEdit* cep(QGridLayout* grade, int linha, int coluna, const QString& rotulo, const char* nome)
{
    // The dash and blanks stay in the widget. EnderecoNaTela::le strips them, so the form gets
    // only digits.
    QLineEdit* e = campo(grade, linha, coluna, rotulo, nome, QStringLiteral("99999-999;_"));
    e->setMaximumWidth(110);
    return e;
}

ComboPesquisa* lista(QGridLayout* grade, int linha, int coluna, const QString& rotulo,
                     const char* nome)
{
    QWidget* pai = grade->parentWidget();
    auto* l = new QLabel(rotulo, pai);
    auto* c = new ComboPesquisa(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->defineVazio(QStringLiteral(" "));
    l->setBuddy(c);
    grade->addWidget(l, linha, coluna);
    grade->addWidget(c, linha, coluna + 1);
    return c;
}

QDate leData(const QLineEdit* campo)
{
    return QDate::fromString(campo->text(), FormatoData);
}

void escreveData(QLineEdit* campo, const QDate& d)
{
    // An invalid date writes an empty field, so an empty date survives a write and read round
    // trip.
    campo->setText(d.isValid() ? d.toString(FormatoData) : QString());
}

Currency leValor(const QLineEdit* campo)
{
    // O validador só deixa dígitos, pontos e uma vírgula; vazio é zero.
    double v = 0;
    // The dots come from the #,##0.00 format of escreveValor and are thousands separators, so they
    // are dropped first: "1.234,56" becomes "1234,56" before conversion.
    TentaTextoParaDouble(QString(campo->text()).remove(u'.'), v);
    return Currency::fromDouble(v);
}

void escreveValor(QLineEdit* campo, Currency v)
{
    // Zero is shown as a blank field, and leValor reads a blank as zero, so the pair round-trips.
    campo->setText(v == Currency() ? QString() : FormatFloat(QStringLiteral("#,##0.00"), v));
}

int leChave(const ComboPesquisa* lista)
{
    return lista->temEscolha() ? lista->chave() : -1;
}

void escreveChave(ComboPesquisa* lista, int chave)
{
    // Both -1 from leChave and 0 select index 0, matching EnderecoDaFicha::vazio, which treats
    // cidade <= 0 as no city.
    if (chave > 0)
        lista->defineChave(chave);
    else
        lista->setCurrentIndex(0); // a escolha de nenhum
}

} // namespace campos

// Each button's id is its index in opcoes, so escolhida returns that index. QButtonGroup is
// exclusive by default, so one option is checked at a time. The first option starts checked; with
// an empty list, none is.
GrupoDeOpcoes::GrupoDeOpcoes(const QString& titulo, const QStringList& opcoes, const char* nome,
                             QWidget* pai)
    : QGroupBox(titulo, pai), m_grupo(new QButtonGroup(this))
{
    setObjectName(QString::fromLatin1(nome));
    auto* linha = new QHBoxLayout(this);
    for (int i = 0; i < opcoes.size(); ++i) {
        auto* r = new QRadioButton(opcoes[i], this);
        m_grupo->addButton(r, i);
        linha->addWidget(r);
    }
    escolhe(0);
}

int GrupoDeOpcoes::escolhida() const
{
    // QButtonGroup::checkedId gives -1 when no button is checked. The callers in the dialog map
    // that -1 to a default letter.
    return m_grupo->checkedId();
}

void GrupoDeOpcoes::escolhe(int indice)
{
    // An index with no button gets null back from button(), so the call does nothing and the
    // previous choice stays.
    if (QAbstractButton* b = m_grupo->button(indice))
        b->setChecked(true);
}

// The address takes rows linha to linha+2 and columns 0 to 3. Its creation order (CEP, city,
// street, number, complement, bairro) is its Tab order. The QByteArray from toLatin1 lives until
// the end of the full expression, so constData stays valid while setObjectName copies it.
EnderecoNaTela::EnderecoNaTela(QGridLayout* grade, int linha, const QString& prefixo)
{
    const auto nome = [&](const char* sufixo) {
        return (QStringLiteral("msk") + prefixo + QString::fromLatin1(sufixo)).toLatin1();
    };
    cep = campos::cep(grade, linha, 0, QStringLiteral("CEP:"), nome("CEP").constData());
    m_cidade = campos::lista(
        grade, linha, 2, QStringLiteral("Cidade:"),
        (QStringLiteral("lk") + prefixo + QStringLiteral("Cidade")).toLatin1().constData());
    logradouro = campos::texto(grade, linha + 1, 0, QStringLiteral("Endereço:"),
                               nome("Endereco").constData(), 50);
    numero = campos::texto(grade, linha + 1, 2, QString::fromUtf8("Número:"),
                           nome("Numero").constData(), 10);
    complemento = campos::texto(grade, linha + 2, 0, QStringLiteral("Complemento:"),
                                nome("Complemento").constData(), 20);
    bairro = campos::texto(grade, linha + 2, 2, QStringLiteral("Bairro:"),
                           nome("Bairro").constData(), 30);
}

EnderecoDaFicha EnderecoNaTela::le() const
{
    EnderecoDaFicha e;
    // Keeps digits only: "12345-678" becomes "12345678", and a blank mask becomes an empty string.
    e.cep = QString(cep->text()).remove(QRegularExpression(QStringLiteral("[^0-9]")));
    e.cidade = campos::leChave(m_cidade);
    e.logradouro = logradouro->text();
    e.numero = numero->text();
    e.complemento = complemento->text();
    e.bairro = bairro->text();
    return e;
}

void EnderecoNaTela::escreve(const EnderecoDaFicha& e)
{
    cep->setText(e.cep);
    // A city key of -1 or 0 selects the empty entry of the list.
    campos::escreveChave(m_cidade, e.cidade);
    logradouro->setText(e.logradouro);
    numero->setText(e.numero);
    complemento->setText(e.complemento);
    bairro->setText(e.bairro);
}
