#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>

namespace fb
{
class Query;
}

// As linhas de uma consulta numa grade: as colunas são campos da consulta, com o rótulo e o
// formato de exibição dela. Uma função opcional diz quais linhas vão destacadas (fundo verde
// claro e negrito).
class ModeloGrade : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Coluna {
        QString campo;
        QString rotulo;
    };

    ModeloGrade(fb::Query& consulta, QList<Coluna> colunas, QObject* pai = nullptr);

    // Chamar depois de abrir ou fechar a consulta.
    void recarrega();
    std::function<bool(int linha)> destaque;

    int rowCount(const QModelIndex& pai = QModelIndex()) const override;
    int columnCount(const QModelIndex& pai = QModelIndex()) const override;
    QVariant data(const QModelIndex& indice, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;
    // Consulta aberta por página: a grade pede mais linhas quando o operador chega ao fim.
    bool canFetchMore(const QModelIndex& pai) const override;
    void fetchMore(const QModelIndex& pai) override;

    // Linhas trazidas por vez quando a grade pede mais.
    static constexpr int Pagina = 100;

private:
    fb::Query& m_consulta;
    QList<Coluna> m_colunas;
};
