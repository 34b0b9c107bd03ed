#include "Mensagens.h"

#include <stdexcept>

void MensagensGravadas::mostra(Icone icone, const QString& texto, const QString& titulo)
{
    m_registros.push_back({icone, texto, titulo});
}

bool MensagensGravadas::pergunta(const QString& texto, const QString& titulo)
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

QStringList MensagensGravadas::textos() const
{
    QStringList r;
    for (const auto& m : m_registros)
        r << m.texto;
    return r;
}
