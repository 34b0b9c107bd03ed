/*
 * Shows a query's rows in a Qt view without copying them: rowCount and data read straight from the
 * query, and fetchMore brings in pages of Pagina rows as the view scrolls. Cells holding currency,
 * integer or floating values are formatted with the field's display format and aligned right, and
 * the destaque function colours and bolds whole rows. recarrega only resets the view, so it must
 * follow opening or closing the query.
 */
#include "ModeloGrade.h"

#include "ArquivoDeLog.h"
#include "FormatFloat.h"
#include "Query.h"

#include <QBrush>
#include <QColor>
#include <QFont>

ModeloGrade::ModeloGrade(fb::Query& consulta, QList<Coluna> colunas, QObject* pai)
    : QAbstractTableModel(pai), m_consulta(consulta), m_colunas(std::move(colunas))
{
}

void ModeloGrade::recarrega()
{
    // An empty reset is enough because the view asks rowCount and data again from the query
    // afterwards.
    beginResetModel();
    endResetModel();
}

bool ModeloGrade::canFetchMore(const QModelIndex& pai) const
{
    return !pai.isValid() && m_consulta.active() && m_consulta.hasMore();
}

void ModeloGrade::fetchMore(const QModelIndex& pai)
{
    if (!canFetchMore(pai))
        return;
    // The new rows are placed after the old count. Example: 100 rows and 37 arriving announces
    // rows 100 to 136.
    const int antes = m_consulta.recordCount();
    int vieram = 0;
    try {
        vieram = m_consulta.fetchMore(Pagina);
    } catch (const std::exception& e) {
        // a grade pede do laço de eventos: a falha fica no log e a grade com o que já tinha
        qCWarning(lcCaixa) << "a grade não trouxe mais linhas:" << e.what();
        return;
    }
    if (vieram <= 0)
        return;
    // as linhas já estão na consulta; a grade só fica sabendo delas
    beginInsertRows(QModelIndex(), antes, antes + vieram - 1);
    endInsertRows();
}

int ModeloGrade::rowCount(const QModelIndex& pai) const
{
    return pai.isValid() || !m_consulta.active() ? 0 : m_consulta.recordCount();
}

int ModeloGrade::columnCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : static_cast<int>(m_colunas.size());
}

QVariant ModeloGrade::data(const QModelIndex& indice, int papel) const
{
    if (!indice.isValid())
        return QVariant();
    const Coluna& coluna = m_colunas.at(indice.column());
    if (papel == Qt::DisplayRole) {
        const fb::Value v = m_consulta.valueAt(indice.row(), coluna.campo);
        const QString formato = m_consulta.displayFormat(coluna.campo);
        // Null values and fields without a display format are shown as plain text.
        if (v.isNull() || formato.isEmpty())
            return v.toString();
        if (const auto* c = std::get_if<Currency>(&v.data()))
            return FormatFloat(formato, *c);
        if (std::holds_alternative<int64_t>(v.data()) || std::holds_alternative<double>(v.data()))
            return FormatFloat(formato, v.toDouble());
        return v.toString();
    }
    if (papel == Qt::TextAlignmentRole) {
        const fb::Value v = m_consulta.valueAt(indice.row(), coluna.campo);
        // Only non-null values that are not text are aligned right; text and nulls keep the
        // default alignment.
        if (!std::holds_alternative<QString>(v.data()) && !v.isNull())
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    const bool destacada = destaque && destaque(indice.row());
    if (papel == Qt::BackgroundRole && destacada)
        return QBrush(QColor(185, 230, 155));
    if (papel == Qt::FontRole && destacada) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return QVariant();
}

QVariant ModeloGrade::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao < m_colunas.size())
        return m_colunas.at(secao).rotulo;
    return QAbstractTableModel::headerData(secao, orientacao, papel);
}
