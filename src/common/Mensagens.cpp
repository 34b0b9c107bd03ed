#include "Mensagens.h"

#include "ArquivoDeLog.h"

#include <stdexcept>

QString Mensagens::TextoDeUmaLinha(const QString& texto)
{
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(u'\r', u' ');
    t.replace(u'\n', u' ');
    return t;
}

void Mensagens::mostra(Icone icone, const QString& texto, const QString& titulo)
{
    qCInfo(lcCaixa).noquote()
        << QStringLiteral("mensagem ao operador (%1): %2").arg(titulo, TextoDeUmaLinha(texto));
    exibe(icone, texto, titulo);
}

bool Mensagens::pergunta(const QString& texto, const QString& titulo)
{
    qCInfo(lcCaixa).noquote()
        << QStringLiteral("pergunta ao operador (%1): %2").arg(titulo, TextoDeUmaLinha(texto));
    const bool sim = perguntaAoOperador(texto, titulo);
    qCInfo(lcCaixa).noquote() << QStringLiteral("resposta do operador: %1")
                                     .arg(sim ? QStringLiteral("Sim") : QStringLiteral("Não"));
    return sim;
}

void MensagensGravadas::exibe(Icone icone, const QString& texto, const QString& titulo)
{
    m_registros.push_back({icone, texto, titulo});
}

bool MensagensGravadas::perguntaAoOperador(const QString& texto, const QString& titulo)
{
    m_registros.push_back({Icone::Pergunta, texto, titulo});
    if (m_respostas.empty())
        throw std::logic_error("pergunta sem resposta no roteiro: " + texto.toStdString());
    const bool r = m_respostas.front();
    m_respostas.pop_front();
    return r;
}

QString MensagensGravadas::abreArquivo(const QString& titulo, const QString&, const QString&)
{
    m_registros.push_back({Icone::Nenhum, titulo, titulo});
    if (m_arquivos.empty())
        throw std::logic_error("diálogo de arquivo sem resposta no roteiro");
    QString r = m_arquivos.front();
    m_arquivos.pop_front();
    return r;
}

std::optional<QString> MensagensGravadas::entrada(const QString& titulo, const QString& rotulo,
                                                  const QString&)
{
    m_registros.push_back({Icone::Nenhum, rotulo, titulo});
    if (m_entradas.empty())
        throw std::logic_error("entrada sem resposta no roteiro: " + rotulo.toStdString());
    auto r = m_entradas.front();
    m_entradas.pop_front();
    return r;
}

std::optional<int> MensagensGravadas::escolha(const QString& titulo, const QString& rotulo,
                                              const QStringList& opcoes)
{
    m_registros.push_back({Icone::Nenhum, rotulo + u' ' + opcoes.join(u'|'), titulo});
    if (m_escolhas.empty())
        throw std::logic_error("escolha sem resposta no roteiro: " + rotulo.toStdString());
    const std::optional<int> r = m_escolhas.front();
    m_escolhas.pop_front();
    if (r && (*r < 0 || *r >= opcoes.size()))
        throw std::logic_error("escolha fora da lista no roteiro: " + rotulo.toStdString());
    return r;
}

QStringList MensagensGravadas::textos() const
{
    QStringList r;
    for (const auto& m : m_registros)
        r << m.texto;
    return r;
}
