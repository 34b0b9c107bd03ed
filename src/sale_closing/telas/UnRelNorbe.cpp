#include "UnRelNorbe.h"

#include "FormatFloat.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace
{

constexpr double AlturaDoTitulo = 192; // pontos
constexpr double AlturaDaParcela = 264;

QPageLayout paginaDoCarne()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 5, 10, 5),
                       QPageLayout::Millimeter);
}

// Um texto com o alto da caixa em (x, y), em pontos.
void escreve(QPainter& p, double x, double y, const QString& texto)
{
    p.drawText(QRectF(x, y, 540 - x, 16), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, texto);
}

void faixaDoTitulo(QPainter& p, const DadosDoCarne& c)
{
    p.drawLine(QLineF(0, 8, 555, 8));
    QFont negrito = p.font();
    negrito.setBold(true);
    p.save();
    p.setFont(negrito);
    escreve(p, 16, 24, c.empresa);
    p.restore();
    escreve(p, 16, 48, c.endereco);
    escreve(p, 16, 72, c.cidadeUF);
    escreve(p, 344, 72, QStringLiteral("Fone:"));
    escreve(p, 384, 72, c.fone);
    p.drawLine(QLineF(16, 96, 16 + 529, 96));
    escreve(p, 16, 120, QStringLiteral("Cliente:"));
    escreve(p, 72, 120, c.cliente);
    escreve(p, 16, 144, QStringLiteral("Data da Compra:"));
    escreve(p, 128, 144, c.dataDaCompra.toString(QStringLiteral("dd/MM/yyyy")));
    escreve(p, 304, 144, QString::fromUtf8("Nº Doc.:"));
    escreve(p, 368, 144, c.serie);
    escreve(p, 416, 144, QString::number(c.numero));
    escreve(p, 16, 168, QStringLiteral("Valor da Compra:"));
    escreve(p, 128, 168, FormatFloat(QStringLiteral("#,##0.00"), c.total));
    escreve(p, 256, 168, QStringLiteral("Plano de Pagto.:"));
    escreve(p, 368, 168, c.plano);
    p.drawLine(QLineF(546, 8, 546, AlturaDoTitulo - 4));
    p.drawLine(QLineF(0, AlturaDoTitulo - 4, 555, AlturaDoTitulo - 4));
}

void canhoto(QPainter& p, double x, const DadosDoCarne& c, const ParcelaDoCarne& parcela)
{
    escreve(p, x, 24, c.empresaPesquisa);
    escreve(p, x, 56,
            QStringLiteral("Data da Compra: ") +
                parcela.emissao.toString(QStringLiteral("dd/MM/yyyy")));
    escreve(p, x, 88, QString::fromUtf8("Nº Doc.: ") + parcela.documento);
    escreve(p, x, 120, QStringLiteral("Parcela: ") + parcela.texto);
    escreve(p, x, 152,
            QStringLiteral("Vencimento: ") +
                parcela.vencimento.toString(QStringLiteral("dd/MM/yyyy")));
    escreve(p, x, 184,
            QStringLiteral("Valor: ") + FormatFloat(QStringLiteral("#,##0.00"), parcela.valor));
}

void faixaDaParcela(QPainter& p, const DadosDoCarne& c, const ParcelaDoCarne& parcela)
{
    canhoto(p, 16, c, parcela);
    canhoto(p, 289, c, parcela);
    p.drawLine(QLineF(271, 8, 271, AlturaDaParcela - 16));
    p.drawLine(QLineF(551, 8, 551, AlturaDaParcela - 16));
    p.drawLine(QLineF(16, AlturaDaParcela - 16, 255, AlturaDaParcela - 16));
    p.drawLine(QLineF(289, AlturaDaParcela - 16, 545, AlturaDaParcela - 16));
}

} // namespace

TqrOticasNorbe::TqrOticasNorbe(DadosDoCarne dados) : m_dados(std::move(dados)) {}

void TqrOticasNorbe::desenha(QPagedPaintDevice& dispositivo) const
{
    QPainter p(&dispositivo);
    if (p.isActive())
        desenhaCom(p, dispositivo);
}

void TqrOticasNorbe::desenhaCom(QPainter& p, QPagedPaintDevice& dispositivo) const
{
    // Tudo em pontos a partir do canto da área útil da página.
    const double escala = dispositivo.logicalDpiX() / 72.0;
    p.scale(escala, escala);
    // Depois da escala, uma unidade é um ponto: o tamanho da letra vai em unidades, não em
    // pontos do dispositivo (que a escala multiplicaria de novo).
    QFont fonte = p.font();
    fonte.setPixelSize(9);
    p.setFont(fonte);
    const double alturaUtil = dispositivo.height() / escala;
    double y = 0;
    p.save();
    faixaDoTitulo(p, m_dados);
    p.restore();
    y += AlturaDoTitulo;
    for (const ParcelaDoCarne& parcela : m_dados.parcelas) {
        if (y + AlturaDaParcela > alturaUtil) {
            dispositivo.newPage();
            y = 0;
        }
        p.save();
        p.translate(0, y);
        faixaDaParcela(p, m_dados, parcela);
        p.restore();
        y += AlturaDaParcela;
    }
}

bool TqrOticasNorbe::gravaPdf(const QString& arquivo) const
{
    QPdfWriter pdf(arquivo);
    pdf.setTitle(Titulo);
    pdf.setPageLayout(paginaDoCarne());
    pdf.setResolution(300);
    QPainter p(&pdf); // abre o arquivo: inativo quando ele não pode ser escrito
    if (!p.isActive())
        return false;
    desenhaCom(p, pdf);
    return p.end();
}

void TqrOticasNorbe::mostraPrevia(QWidget* pai) const
{
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setDocName(Titulo);
    impressora.setPageLayout(paginaDoCarne());
    QPrintPreviewDialog previa(&impressora, pai);
    previa.setObjectName("qrOticasNorbe");
    previa.setWindowTitle(Titulo);
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa,
                     [this](QPrinter* p) { desenha(*p); });
    previa.setWindowState(Qt::WindowMaximized);
    previa.exec();
}
