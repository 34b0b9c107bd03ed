#include "DanfePdf.h"

#include "MatrizQrCode.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <stdexcept>

namespace
{

constexpr double LarguraMm = 80.0;
constexpr double MargemMm = 4.0;
constexpr double QrCodeMm = 40.0; // com a zona de silêncio de 4 módulos em volta
constexpr int Resolucao = 720;    // pontos por polegada do sistema de coordenadas do PDF

double mm(double milimetros)
{
    return milimetros * Resolucao / 25.4;
}

// A fonte monoespaçada no maior corpo em que as 48 colunas cabem entre as margens.
QFont fonteNormal(QPaintDevice* dispositivo)
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    const double largura = mm(LarguraMm - 2 * MargemMm);
    for (double corpo = 10.0; corpo > 4.0; corpo -= 0.25) {
        f.setPointSizeF(corpo);
        f.setBold(true); // o negrito é o mais largo
        if (QFontMetricsF(f, dispositivo).horizontalAdvance(QString(ColunasDoDanfe, u'M')) <=
            largura)
            break;
    }
    f.setBold(false);
    return f;
}

class Desenho
{
public:
    explicit Desenho(QPdfWriter& pdf) : m_pdf(pdf), m_normal(fonteNormal(&pdf))
    {
        m_condensada = m_normal;
        m_condensada.setPointSizeF(m_normal.pointSizeF() * 0.85);
        m_entrelinha = QFontMetricsF(m_normal, &pdf).lineSpacing();
    }

    double altura(const std::vector<LinhaDoDanfe>& linhas) const
    {
        double h = mm(2 * MargemMm);
        for (const LinhaDoDanfe& l : linhas)
            h += l.ehQrCode() ? mm(QrCodeMm) : m_entrelinha;
        return h;
    }

    void desenha(QPainter& p, const std::vector<LinhaDoDanfe>& linhas) const
    {
        double y = mm(MargemMm);
        for (const LinhaDoDanfe& l : linhas) {
            if (l.ehQrCode()) {
                qrCode(p, l.qrCode, y);
                y += mm(QrCodeMm);
                continue;
            }
            QFont f = l.condensado ? m_condensada : m_normal;
            f.setBold(l.negrito);
            p.setFont(f);
            const QFontMetricsF fm(f, &m_pdf);
            const double livre = mm(LarguraMm - 2 * MargemMm) - fm.horizontalAdvance(l.texto);
            double x = mm(MargemMm);
            if (l.alinhamento == AlinhamentoDoDanfe::Centro)
                x += livre / 2;
            else if (l.alinhamento == AlinhamentoDoDanfe::Direita)
                x += livre;
            p.drawText(QPointF(x, y + fm.ascent()), l.texto);
            y += m_entrelinha;
        }
    }

private:
    // Os módulos escuros em retângulos de uma linha cada, num caminho só: sem frestas entre
    // módulos vizinhos quando o leitor rasteriza a página.
    void qrCode(QPainter& p, const QString& conteudo, double topo) const
    {
        const MatrizQrCode m(conteudo);
        const double modulo = mm(QrCodeMm) / (m.lado() + 8);
        const double x0 = (mm(LarguraMm) - m.lado() * modulo) / 2;
        const double y0 = topo + 4 * modulo;
        QPainterPath caminho;
        for (int i = 0; i < m.lado(); ++i)
            for (int j = 0; j < m.lado();) {
                if (!m.escuro(i, j)) {
                    ++j;
                    continue;
                }
                int fim = j;
                while (fim < m.lado() && m.escuro(i, fim))
                    ++fim;
                caminho.addRect(
                    QRectF(x0 + j * modulo, y0 + i * modulo, (fim - j) * modulo, modulo));
                j = fim;
            }
        caminho.setFillRule(Qt::WindingFill);
        p.fillPath(caminho, Qt::black);
    }

    QPdfWriter& m_pdf;
    QFont m_normal, m_condensada;
    double m_entrelinha = 0;
};

QPageSize pagina(double alturaEmPontos)
{
    return QPageSize(QSizeF(LarguraMm, alturaEmPontos * 25.4 / Resolucao), QPageSize::Millimeter,
                     QStringLiteral("DANFE NFC-e"), QPageSize::ExactMatch);
}

} // namespace

QByteArray DanfeEmPdf(const std::vector<std::vector<LinhaDoDanfe>>& vias)
{
    QByteArray bytes;
    QBuffer saida(&bytes);
    saida.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&saida);
        pdf.setResolution(Resolucao);
        pdf.setTitle(QStringLiteral("DANFE NFC-e"));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        const Desenho desenho(pdf);
        if (!vias.empty())
            pdf.setPageSize(pagina(desenho.altura(vias.front())));
        QPainter p;
        if (!p.begin(&pdf))
            throw std::runtime_error("O PDF do DANFE NFC-e não pôde ser aberto para desenho.");
        for (size_t i = 0; i < vias.size(); ++i) {
            if (i > 0) {
                pdf.setPageSize(pagina(desenho.altura(vias[i])));
                pdf.newPage();
            }
            desenho.desenha(p, vias[i]);
        }
        p.end();
    }
    return bytes;
}
