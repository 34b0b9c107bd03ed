#pragma once

#include "Mensagens.h"

class QWidget;

// As mensagens como diálogos Qt, com os botões em português ("Sim", "Não", "OK").
class MensagensQt : public Mensagens
{
public:
    explicit MensagensQt(QWidget* pai = nullptr) : m_pai(pai) {}

    QString abreArquivo(const QString& titulo, const QString& pasta,
                        const QString& filtro) override;
    std::optional<QString> entrada(const QString& titulo, const QString& rotulo,
                                   const QString& padrao) override;
    std::optional<int> escolha(const QString& titulo, const QString& rotulo,
                               const QStringList& opcoes) override;

    // "Banco de Dados ( *.fdb )|*.fdb|Todos os Arquivos|*" -> filtro do QFileDialog.
    static QString filtroQt(const QString& filtro);

protected:
    void exibe(Icone icone, const QString& texto, const QString& titulo) override;
    bool perguntaAoOperador(const QString& texto, const QString& titulo) override;

private:
    QWidget* m_pai;
};
