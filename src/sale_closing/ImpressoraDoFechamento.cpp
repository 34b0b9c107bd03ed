#include "ImpressoraDoFechamento.h"

#include "ACBrECF.h"
#include "BibliotecaBematech.h"
#include "ConversaoBr.h"
#include "Documentos.h"
#include "FormatFloat.h"
#include "ProtocoloImpressora.h"
#include "Query.h"
#include "Tdm.h"
#include "Texto.h"

#include <stdexcept>

namespace
{

// "SS" (outras situações, CST 51 e 90) não existe em impressora fiscal nenhuma: o item sai como
// não tributado ("NN"), e a classificação guardada no item continua "SS".
QString CodigoNaImpressora(const QString& aliquota)
{
    return aliquota == u"SS" ? QStringLiteral("NN") : aliquota;
}

// Valor em centavos como a biblioteca recebe: só dígitos.
QString Centavos(Currency valor)
{
    return QString::number(qRound64(valor.toDouble() * 100));
}

// O bit das flags fiscais da redução Z já feita hoje.
constexpr int FlagReducaoZDeHoje = 32;

// A quantidade como a biblioteca a recebe: inteira só com dígitos ("6"); com fração, com a
// vírgula e três casas ("0,735").
QString QuantidadeNaBiblioteca(const ItemDoCupom& item)
{
    const qint64 milesimos = item.quantidade.escalado() / 10;
    if (item.tipoQuantidade != u"F")
        return QString::number(milesimos / 1000);
    return QStringLiteral("%1,%2")
        .arg(milesimos / 1000)
        .arg(milesimos % 1000, 3, 10, QLatin1Char('0'));
}

// Modelos 38 e 39: a biblioteca do fabricante, cada chamada pelo protocolo.
class ImpressoraBematech : public ImpressoraDoFechamento
{
public:
    explicit ImpressoraBematech(ProtocoloImpressora& protocolo) : m_protocolo(protocolo) {}

    bool identificaNaPrimeiraVenda() const override { return true; }

    CupomAberto abreCupom(const QString& documento, bool clienteInformado) override
    {
        if (clienteInformado) {
            const QString cpf = documento.isEmpty() ? QStringLiteral("00000000000") : documento;
            m_protocolo.chamaUmaVez([&] { return bib().AbreCupom(cpf); });
        }
        return {};
    }
    QDate dataDaImpressora() override
    {
        QString data, hora;
        m_protocolo.chama([&] { return bib().DataHoraImpressora(data, hora); });
        const QDate dia = QDate::fromString(data.left(6), QStringLiteral("ddMMyy"));
        return dia.isValid() ? dia.addYears(100) : QDate(1900, 1, 1);
    }
    QString aliquotasProgramadas() override
    {
        QString aliquotas(79, u' ');
        m_protocolo.chama([&] { return bib().RetornoAliquotas(aliquotas); });
        return aliquotas;
    }
    void vendeItem(const ItemDoCupom& item) override
    {
        const QString qt = QuantidadeNaBiblioteca(item);
        // o unitário só com dígitos: centavos com duas casas, milésimos com três
        const QString preco =
            QString::number(item.unitario.escalado() / (item.casas == 3 ? 10 : 100));
        const QString desconto = FormatFloat(QStringLiteral("#0.00"), item.desconto);
        m_protocolo.chama(
            [&] {
                return bib().VendeItem(item.codigo, item.descricao,
                                       CodigoNaImpressora(item.aliquota), item.tipoQuantidade, qt,
                                       item.casas, preco, item.tipoDesconto, desconto);
            },
            ProtocoloImpressora::Espera::SemJanela);
    }
    QString numeroDeSerie() override
    {
        QString serie(19, u' ');
        m_protocolo.chama([&] { return bib().NumeroSerie(serie); });
        return serie;
    }
    QString numeroDoCupom() override
    {
        QString numero(6, u' ');
        m_protocolo.chama([&] { return bib().NumeroCupom(numero); });
        return numero;
    }
    QString fechaCupom(const FechamentoDoCupom& f) override
    {
        const JanelaDeEspera espera(m_protocolo, QStringLiteral("Aguarde o Fechamento"));
        m_protocolo.chama(
            [&] {
                return bib().FechaCupom(f.forma.left(15), QStringLiteral("D"), QStringLiteral("$"),
                                        Centavos(f.desconto), Centavos(f.liquido), QString());
            },
            ProtocoloImpressora::Espera::SemJanela);
        return QString();
    }

    bool cupomAberto() override
    {
        m_protocolo.FlagsBematech();
        return m_protocolo.sFlagCupomAberto == u"L";
    }
    void cancelaCupom() override
    {
        m_protocolo.chama([&] { return bib().CancelaCupom(); });
    }
    DiaDaImpressora diaFiscal(const QDate& hoje) override
    {
        DiaDaImpressora d;
        m_protocolo.FlagsBematech();
        if (bib().temDataMovimento()) {
            QString data;
            m_protocolo.chama([&] { return bib().DataMovimento(data); });
            const QDate movimento = QDate::fromString(data.left(6), QStringLiteral("ddMMyy"));
            if (movimento.isValid() && movimento.addYears(100) < hoje)
                return {DiaDaImpressora::Situacao::ReducaoPendente, movimento.addYears(100)};
        }
        if (m_protocolo.iFlagFiscal & FlagReducaoZDeHoje)
            d.situacao = DiaDaImpressora::Situacao::ReduzidaHoje;
        return d;
    }
    bool semPapel() override
    {
        // direto na biblioteca: a falha já foi mostrada, e o protocolo a mostraria de novo
        int ack = 0, st1 = 0, st2 = 0;
        return bib().VerificaEstadoImpressora(ack, st1, st2) == 1 && (st1 & 128);
    }

private:
    BibliotecaBematech& bib() { return m_protocolo.biblioteca(); }
    ProtocoloImpressora& m_protocolo;
};

// Modelo 88: o componente, que avisa os próprios erros.
class ImpressoraACBr : public ImpressoraDoFechamento
{
public:
    ImpressoraACBr(TACBrECF& componente, ProtocoloImpressora& protocolo, Tdm& dm)
        : m_componente(componente), m_protocolo(protocolo), m_dm(dm)
    {
    }

    CupomAberto abreCupom(const QString& documento, bool) override
    {
        CupomAberto aberto;
        aberto.numeroSerie = numeroDeSerie();
        m_componente.AbreCupom(FormataCPFCNPJ(documento));
        aberto.substituiCupomInterno = true;
        return aberto;
    }
    void vendeItem(const ItemDoCupom& item) override
    {
        QString codigo = CodigoNaImpressora(item.aliquota);
        if (codigo != u"II" && codigo != u"NN" && codigo != u"FF")
            codigo = ConverteValorSQL(DoubleParaTexto(TextoParaDouble(codigo)));
        // A quantidade e o unitário vão como o item os traz, sem passar pelas máscaras da loja:
        // uma máscara de menos casas mudaria o total impresso do item.
        m_componente.VendeItem(item.codigo.trimmed(), item.descricao, codigo,
                               item.quantidade.toDouble(), item.unitario.toDouble(),
                               item.desconto.toDouble(), item.unidade.trimmed(),
                               QStringLiteral("$"), QStringLiteral("D"), -1);
    }
    QString numeroDoCupom() override
    {
        prepara();
        return m_componente.NumCupom();
    }
    QString numeroDeSerie() override
    {
        prepara();
        return m_componente.NumSerie();
    }
    bool cupomAberto() override
    {
        prepara();
        return m_componente.Estado() == EstadoECF::estVenda;
    }
    void cancelaCupom() override { m_componente.CancelaCupom(); }
    DiaDaImpressora diaFiscal(const QDate&) override
    {
        prepara();
        switch (m_componente.Estado()) {
        case EstadoECF::estRequerZ:
            return {DiaDaImpressora::Situacao::ReducaoPendente, m_componente.DataMovimento()};
        case EstadoECF::estBloqueada:
            return {DiaDaImpressora::Situacao::ReduzidaHoje, QDate()};
        default:
            return {};
        }
    }
    bool semPapel() override { return m_componente.SemPapel(); }
    QString fechaCupom(const FechamentoDoCupom& f) override
    {
        // A mesma janela de espera dos modelos 38 e 39 (o componente não tem janela própria).
        const JanelaDeEspera espera(m_protocolo, QStringLiteral("Aguarde o Fechamento"));
        m_componente.SubtotalizaCupom(-f.desconto.toDouble(), QString());
        m_componente.InfoRodapeCupom.Imposto.ValorAproximado =
            (f.tributosFederais + f.tributosEstaduais).toDouble();
        m_componente.InfoRodapeCupom.Imposto.Fonte = QStringLiteral("IBPT");
        const QString texto = QStringLiteral("Trib aprox R$: ") +
                              FormatFloat(QStringLiteral("#,###,##0.00"), f.tributosFederais) +
                              QStringLiteral(" Fed, ") +
                              FormatFloat(QStringLiteral("#,###,##0.00"), f.tributosEstaduais) +
                              QStringLiteral(" Est ") + QStringLiteral("Fonte: IBPT ") +
                              f.chaveIBPT;
        m_componente.ECF().FechaCupom(texto.toLatin1(), 0);
        return texto;
    }

private:
    // O componente é preparado antes da primeira leitura: inativo, ele recusaria o número de
    // série e o do cupom.
    void prepara()
    {
        if (!m_preparado)
            SelecionaModeloImpressoraACBr(m_componente, 88);
        m_preparado = true;
    }

    bool m_preparado = false;
    TACBrECF& m_componente;
    ProtocoloImpressora& m_protocolo; // só as janelas de espera
    Tdm& m_dm;
};

// Os outros modelos: nenhuma impressora fiscal.
class SemImpressoraFiscal : public ImpressoraDoFechamento
{
public:
    bool fiscal() const override { return false; }
    CupomAberto abreCupom(const QString&, bool) override { return {}; }
    void vendeItem(const ItemDoCupom&) override
    {
        throw std::logic_error("venda de item sem impressora fiscal");
    }
    QString numeroDoCupom() override { return QString(); }
    QString fechaCupom(const FechamentoDoCupom&) override { return QString(); }
};

} // namespace

std::unique_ptr<ImpressoraDoFechamento> ImpressoraDoModelo(int modelo,
                                                           ProtocoloImpressora& protocolo,
                                                           TACBrECF& componente, Tdm& dm,
                                                           const QString&, const QString&)
{
    if (modelo == 38 || modelo == 39)
        return std::make_unique<ImpressoraBematech>(protocolo);
    if (modelo == 88)
        return std::make_unique<ImpressoraACBr>(componente, protocolo, dm);
    return std::make_unique<SemImpressoraFiscal>();
}
