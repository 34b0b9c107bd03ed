#pragma once

#include "CarneDePagamento.h"

#include <QString>

class QPagedPaintDevice;
class QPainter;
class QWidget;

// O carnê de pagamento ("Ótica Norbe - Carnê de Pagamento"): A4 em pé, margens de 5 mm em cima e
// embaixo e 10 mm dos lados; a faixa do título uma vez, no alto da primeira página (loja,
// cliente, data, documento, total e plano); uma faixa por parcela com os dois canhotos iguais
// ("n de N"). As posições são as do relatório, em pontos (1/72 de polegada) a partir da margem.
class TqrOticasNorbe
{
public:
    explicit TqrOticasNorbe(DadosDoCarne dados);

    static inline const QString Titulo = QString::fromUtf8("Ótica Norbe - Carnê de Pagamento");

    // Desenha todas as páginas no dispositivo (a impressora da prévia, um PDF).
    void desenha(QPagedPaintDevice& dispositivo) const;
    // O carnê num PDF; falso quando o arquivo não pode ser escrito.
    bool gravaPdf(const QString& arquivo) const;
    // A prévia de impressão, modal e maximizada: dali o operador imprime ou salva o PDF.
    void mostraPrevia(QWidget* pai) const;

    const DadosDoCarne& dados() const { return m_dados; }

private:
    void desenhaCom(QPainter& p, QPagedPaintDevice& dispositivo) const;

    DadosDoCarne m_dados;
};
