#include "MensagensQt.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace
{

QMessageBox::Icon iconeQt(Mensagens::Icone icone)
{
    switch (icone) {
    case Mensagens::Icone::Informacao:
        return QMessageBox::Information;
    case Mensagens::Icone::Aviso:
        return QMessageBox::Warning;
    case Mensagens::Icone::Erro:
        return QMessageBox::Critical;
    case Mensagens::Icone::Pergunta:
        return QMessageBox::Question;
    case Mensagens::Icone::Nenhum:
        break;
    }
    return QMessageBox::NoIcon;
}

// Os textos do programa quebram linha com "\r" (e "\r\n"), como as caixas do Windows.
QString paraTela(const QString& texto)
{
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

} // namespace

void MensagensQt::exibe(Icone icone, const QString& texto, const QString& titulo)
{
    QMessageBox caixa(iconeQt(icone), titulo, paraTela(texto), QMessageBox::NoButton, m_pai);
    caixa.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    caixa.exec();
}

bool MensagensQt::perguntaAoOperador(const QString& texto, const QString& titulo)
{
    QMessageBox caixa(QMessageBox::Question, titulo, paraTela(texto), QMessageBox::NoButton, m_pai);
    QPushButton* sim = caixa.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
    QPushButton* nao = caixa.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
    caixa.setDefaultButton(sim);
    caixa.setEscapeButton(nao);
    caixa.exec();
    return caixa.clickedButton() == sim;
}

QString MensagensQt::abreArquivo(const QString& titulo, const QString& pasta, const QString& filtro)
{
    return QFileDialog::getOpenFileName(m_pai, titulo, pasta, filtroQt(filtro));
}

std::optional<QString> MensagensQt::entrada(const QString& titulo, const QString& rotulo,
                                            const QString& padrao)
{
    bool ok = false;
    const QString texto =
        QInputDialog::getText(m_pai, titulo, rotulo, QLineEdit::Normal, padrao, &ok);
    if (!ok)
        return std::nullopt;
    return texto;
}

std::optional<int> MensagensQt::escolha(const QString& titulo, const QString& rotulo,
                                        const QStringList& opcoes)
{
    bool ok = false;
    const QString escolhida = QInputDialog::getItem(m_pai, titulo, rotulo, opcoes, 0, false, &ok);
    if (!ok || opcoes.isEmpty())
        return std::nullopt;
    return static_cast<int>(opcoes.indexOf(escolhida));
}

QString MensagensQt::filtroQt(const QString& filtro)
{
    const QStringList partes = filtro.split(u'|');
    QStringList r;
    for (int i = 0; i + 1 < partes.size(); i += 2) {
        QString padroes = partes[i + 1];
        padroes.replace(u';', u' ');
        r << QStringLiteral("%1 (%2)").arg(partes[i], padroes);
    }
    return r.join(QStringLiteral(";;"));
}
