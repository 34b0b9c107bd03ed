#include "EscritorNFCe.h"

#include "ChaveDeAcesso.h"
#include "Documentos.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>
#include <cmath>
#include <cstdlib>
#include <openssl/evp.h>

namespace
{

const QString NamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
const QString TextoHomologacaoItem =
    QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
const QString TextoHomologacaoDestinatario =
    QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

[[noreturn]] void recusa(const QString& motivo)
{
    throw ErroNaNota(motivo.toStdString());
}

QString comZeros(long long valor, int largura)
{
    return QStringLiteral("%1").arg(valor, largura, 10, QLatin1Char('0'));
}

bool grupoDeCartao(const QString& tPag)
{
    return tPag == QLatin1String("03") || tPag == QLatin1String("04") ||
           tPag == QLatin1String("17");
}

bool umDe(const QString& valor, std::initializer_list<const char*> lista)
{
    for (const char* v : lista)
        if (valor == QLatin1String(v))
            return true;
    return false;
}

// Rejeições 382 (CST) e 386 (CSOSN): na NFC-e o ICMS próprio só vai com os CFOP de venda, e o
// retido antes por substituição só com os de ST. Barrar aqui poupa a nota de contingência já
// impressa de voltar rejeitada. As exceções de algumas UFs (5949 com CST 90 no RS) não entram.
void confereCfop(const ItemDaNota& item, const QString& onde)
{
    const IcmsDoItem& i = item.icms;
    const bool proprio = umDe(i.cst, {"00", "20", "40", "41", "90"}) ||
                         umDe(i.csosn, {"102", "103", "300", "400", "900"});
    const bool retido = i.cst == QLatin1String("60") || i.csosn == QLatin1String("500");
    if (proprio && !umDe(item.cfop, {"5101", "5102", "5103", "5104", "5115"}))
        recusa(onde + QStringLiteral(": o CFOP %1 não cabe no ICMS %2 de uma NFC-e (5101, 5102, "
                                     "5103, 5104 ou 5115)")
                          .arg(item.cfop, i.cst + i.csosn));
    if (retido && !umDe(item.cfop, {"5405", "5656", "5667"}))
        recusa(onde + QStringLiteral(": o ICMS retido por substituição (%1) pede o CFOP 5405, "
                                     "5656 ou 5667, não %2")
                          .arg(i.cst + i.csosn, item.cfop));
}

// Cada checagem aqui é uma regra de validação do autorizador que o esquema não pega.
void confereItem(const ItemDaNota& item, int n)
{
    const QString onde = QStringLiteral("item %1 (%2)").arg(n).arg(item.codigo);
    if (item.quantidade <= Currency(0))
        recusa(onde + QStringLiteral(": quantidade zero ou negativa"));
    if (item.desconto < Currency(0) || item.desconto >= item.bruto)
        recusa(onde + QStringLiteral(": desconto maior que o valor do item"));
    // vProd tem de ser quantidade × unitário, com a tolerância de um centavo do manual.
    const double produto = item.quantidade.toDouble() * item.unitario.toDouble();
    if (std::fabs(produto - item.bruto.toDouble()) > 0.010001)
        recusa(onde + QStringLiteral(": quantidade × unitário não dá o valor do item"));
    if (item.ncm.size() != 8 && item.ncm != QLatin1String("00"))
        recusa(onde + QStringLiteral(": NCM sem 8 dígitos"));
    if (!item.icms.cst.isEmpty() == !item.icms.csosn.isEmpty())
        recusa(onde + QStringLiteral(": o ICMS precisa de CST ou de CSOSN, um só"));
    confereCfop(item, onde);
}

bool soDigitos(const QString& texto, int minimo, int maximo)
{
    static const QRegularExpression digitos(QStringLiteral("^\\d*$"));
    return texto.size() >= minimo && texto.size() <= maximo && digitos.match(texto).hasMatch();
}

// O grupo tem todos os campos obrigatórios no esquema: um INI pela metade pararia a nota no
// autorizador (ou, na contingência, depois de impressa); aqui o operador lê qual chave falta.
void confereResponsavelTecnico(const ResponsavelTecnico& r)
{
    const QString onde = QStringLiteral("responsável técnico ([NFCe] do INI local): ");
    if (r.cnpj.size() != 14 || !ValidaCNPJ(r.cnpj))
        recusa(onde + QStringLiteral("CNPJ inválido: %1").arg(r.cnpj));
    const int contato = r.contato.trimmed().size();
    if (contato < 2 || contato > 60)
        recusa(onde + QStringLiteral("o contato precisa de 2 a 60 caracteres"));
    const QString email = r.email.trimmed();
    if (email.size() < 6 || email.size() > 60 || !email.contains(QLatin1Char('@')))
        recusa(onde + QStringLiteral("e-mail inválido: %1").arg(email));
    if (!soDigitos(r.telefone, 6, 14))
        recusa(onde + QStringLiteral("o telefone precisa de 6 a 14 dígitos, sem pontuação"));
    if (r.csrt.isEmpty() != r.idCsrt.isEmpty() || (!r.csrt.isEmpty() && !soDigitos(r.idCsrt, 2, 2)))
        recusa(onde + QStringLiteral("o CSRT vai com o seu identificador de 2 dígitos"));
}

void confereNota(const NotaConsumidor& nota, const TotaisDaNota& totais)
{
    if (nota.itens.empty() || nota.itens.size() > 990)
        recusa(QStringLiteral("a NFC-e tem de 1 a 990 itens"));
    if (nota.emitente.crt == 3 || nota.emitente.crt == 2) {
        for (const ItemDaNota& item : nota.itens)
            if (item.icms.cst.isEmpty())
                recusa(QStringLiteral("regime normal (CRT %1) pede o CST do ICMS em cada item")
                           .arg(nota.emitente.crt));
    } else {
        for (const ItemDaNota& item : nota.itens)
            if (item.icms.csosn.isEmpty())
                recusa(QStringLiteral("Simples Nacional pede o CSOSN em cada item"));
    }
    int n = 0;
    for (const ItemDaNota& item : nota.itens)
        confereItem(item, ++n);
    if (nota.consumidor) {
        const QString& doc = nota.consumidor->cpfOuCnpj;
        if (!(doc.size() == 11 ? ValidaCPF(doc) : ValidaCNPJ(doc)))
            recusa(QStringLiteral("CPF/CNPJ do consumidor inválido: %1").arg(doc));
        // Rejeição 220: a loja não é consumidora da própria venda.
        if (doc == nota.emitente.cnpj)
            recusa(QStringLiteral("o CNPJ do consumidor é o da própria loja"));
    }
    if (nota.pagamentos.empty() || nota.pagamentos.size() > 100)
        recusa(QStringLiteral("a NFC-e tem de 1 a 100 formas de pagamento"));
    Currency pago;
    for (const PagamentoDaNota& p : nota.pagamentos) {
        if (p.valor <= Currency(0))
            recusa(QStringLiteral("forma de pagamento %1 sem valor").arg(p.tipo));
        if (p.tipo == QLatin1String("99") && p.descricao.trimmed().size() < 2)
            recusa(QStringLiteral("a forma 99 (outros) pede a descrição do meio de pagamento"));
        pago += p.valor;
    }
    if (nota.troco < Currency(0) || pago - nota.troco != totais.nota)
        recusa(QStringLiteral("os pagamentos menos o troco não dão o valor da nota"));
    if (CodigoNumericoRecusado(nota.codigoNumerico, nota.numero))
        recusa(QStringLiteral("o código numérico %1 é o número da nota ou previsível")
                   .arg(nota.codigoNumerico, 8, 10, QLatin1Char('0')));
    if (nota.emissao.isNull() || !nota.emissao.isValid())
        recusa(QStringLiteral("nota sem data e hora de emissão"));
    if (nota.tipoEmissao == 9) {
        const int tamanho = nota.justificativa.trimmed().size();
        if (nota.contingencia.isNull() || tamanho < 15 || tamanho > 256)
            recusa(QStringLiteral("contingência sem a hora de entrada ou sem justificativa "
                                  "de 15 a 256 caracteres"));
        if (nota.contingencia > nota.emissao)
            recusa(QStringLiteral("a entrada em contingência não pode ser depois da emissão"));
    } else if (nota.tipoEmissao != 1) {
        recusa(QStringLiteral("a NFC-e só é emitida normal (1) ou em contingência off-line (9)"));
    }
    if (nota.responsavelTecnico.informado())
        confereResponsavelTecnico(nota.responsavelTecnico);
}

class Escrita
{
public:
    Escrita(const NotaConsumidor& nota, QByteArray& saida)
        : m_nota(nota), m_xml(&saida), m_totais(SomaTotais(nota))
    {
        confereNota(nota, m_totais);
    }

    void documento()
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("NFe"));
        m_xml.writeDefaultNamespace(NamespaceNFe);
        m_xml.writeStartElement(QStringLiteral("infNFe"));
        m_xml.writeAttribute(QStringLiteral("versao"), QStringLiteral("4.00"));
        m_xml.writeAttribute(QStringLiteral("Id"), QStringLiteral("NFe") + ChaveDaNota(m_nota));
        ide();
        emitente();
        dest();
        int n = 0;
        for (const ItemDaNota& item : m_nota.itens)
            det(item, ++n);
        total();
        transp();
        pag();
        responsavelTecnico();
        m_xml.writeEndElement(); // infNFe
        m_xml.writeEndElement(); // NFe
        m_xml.writeEndDocument();
    }

private:
    void campo(const QString& nome, const QString& valor) { m_xml.writeTextElement(nome, valor); }
    // Venda presencial: sem frete.
    void transp()
    {
        m_xml.writeStartElement(QStringLiteral("transp"));
        campo(QStringLiteral("modFrete"), QStringLiteral("9"));
        m_xml.writeEndElement();
    }
    void abre(const QString& nome) { m_xml.writeStartElement(nome); }
    void fecha() { m_xml.writeEndElement(); }
    QString dinheiro(Currency v) const { return Decimal(v, 2); }
    QString aliquota(Currency v) const { return Decimal(v, 4); }

    void ide()
    {
        const QString chave = ChaveDaNota(m_nota);
        abre(QStringLiteral("ide"));
        campo(QStringLiteral("cUF"), chave.left(2));
        campo(QStringLiteral("cNF"), comZeros(m_nota.codigoNumerico, 8));
        campo(QStringLiteral("natOp"), m_nota.naturezaDaOperacao.left(60));
        campo(QStringLiteral("mod"), QStringLiteral("65"));
        campo(QStringLiteral("serie"), QString::number(m_nota.serie));
        campo(QStringLiteral("nNF"), QString::number(m_nota.numero));
        campo(QStringLiteral("dhEmi"), DataHoraUtc(m_nota.emissao));
        campo(QStringLiteral("tpNF"), QStringLiteral("1"));
        campo(QStringLiteral("idDest"), QStringLiteral("1"));
        campo(QStringLiteral("cMunFG"), QString::number(m_nota.emitente.endereco.codigoMunicipio));
        campo(QStringLiteral("tpImp"), QStringLiteral("4"));
        campo(QStringLiteral("tpEmis"), QString::number(m_nota.tipoEmissao));
        campo(QStringLiteral("cDV"), chave.right(1));
        campo(QStringLiteral("tpAmb"), QString::number(m_nota.ambiente));
        campo(QStringLiteral("finNFe"), QStringLiteral("1"));
        campo(QStringLiteral("indFinal"), QStringLiteral("1"));
        campo(QStringLiteral("indPres"), QStringLiteral("1"));
        campo(QStringLiteral("procEmi"), QStringLiteral("0"));
        campo(QStringLiteral("verProc"), m_nota.versaoAplicativo.left(20));
        if (m_nota.tipoEmissao == 9) {
            campo(QStringLiteral("dhCont"), DataHoraUtc(m_nota.contingencia));
            campo(QStringLiteral("xJust"), m_nota.justificativa.trimmed());
        }
        fecha();
    }

    void emitente()
    {
        const Emitente& e = m_nota.emitente;
        const EnderecoEmitente& end = e.endereco;
        abre(QStringLiteral("emit"));
        campo(QStringLiteral("CNPJ"), e.cnpj);
        campo(QStringLiteral("xNome"), e.razaoSocial.left(60));
        if (!e.nomeFantasia.trimmed().isEmpty())
            campo(QStringLiteral("xFant"), e.nomeFantasia.trimmed().left(60));
        abre(QStringLiteral("enderEmit"));
        campo(QStringLiteral("xLgr"), end.logradouro.left(60));
        campo(QStringLiteral("nro"), end.numero.left(60));
        if (!end.complemento.trimmed().isEmpty())
            campo(QStringLiteral("xCpl"), end.complemento.trimmed().left(60));
        campo(QStringLiteral("xBairro"), end.bairro.left(60));
        campo(QStringLiteral("cMun"), QString::number(end.codigoMunicipio));
        campo(QStringLiteral("xMun"), end.municipio.left(60));
        campo(QStringLiteral("UF"), end.uf.toUpper());
        campo(QStringLiteral("CEP"), end.cep);
        campo(QStringLiteral("cPais"), QStringLiteral("1058"));
        campo(QStringLiteral("xPais"), QStringLiteral("BRASIL"));
        if (!end.telefone.isEmpty())
            campo(QStringLiteral("fone"), end.telefone);
        fecha();
        campo(QStringLiteral("IE"), e.inscricaoEstadual);
        campo(QStringLiteral("CRT"), QString::number(e.crt));
        fecha();
    }

    void dest()
    {
        if (!m_nota.consumidor)
            return;
        const Consumidor& c = *m_nota.consumidor;
        abre(QStringLiteral("dest"));
        campo(c.cpfOuCnpj.size() == 14 ? QStringLiteral("CNPJ") : QStringLiteral("CPF"),
              c.cpfOuCnpj);
        if (m_nota.ambiente == 2)
            campo(QStringLiteral("xNome"), TextoHomologacaoDestinatario);
        else if (c.nome.trimmed().size() >= 2)
            campo(QStringLiteral("xNome"), c.nome.trimmed().left(60));
        // Consumidor final de NFC-e: sempre não contribuinte.
        campo(QStringLiteral("indIEDest"), QStringLiteral("9"));
        fecha();
    }

    void det(const ItemDaNota& item, int n)
    {
        abre(QStringLiteral("det"));
        m_xml.writeAttribute(QStringLiteral("nItem"), QString::number(n));
        abre(QStringLiteral("prod"));
        const QString gtin = item.gtin.isEmpty() ? QStringLiteral("SEM GTIN") : item.gtin;
        campo(QStringLiteral("cProd"), item.codigo.left(60));
        campo(QStringLiteral("cEAN"), gtin);
        campo(QStringLiteral("xProd"),
              n == 1 && m_nota.ambiente == 2 ? TextoHomologacaoItem : item.descricao.left(120));
        campo(QStringLiteral("NCM"), item.ncm);
        if (!item.cest.isEmpty())
            campo(QStringLiteral("CEST"), item.cest);
        campo(QStringLiteral("CFOP"), item.cfop);
        campo(QStringLiteral("uCom"), item.unidade.left(6));
        campo(QStringLiteral("qCom"), Decimal(item.quantidade, 4));
        campo(QStringLiteral("vUnCom"), Decimal(item.unitario, 4));
        campo(QStringLiteral("vProd"), dinheiro(item.bruto));
        campo(QStringLiteral("cEANTrib"), gtin);
        campo(QStringLiteral("uTrib"), item.unidade.left(6));
        campo(QStringLiteral("qTrib"), Decimal(item.quantidade, 4));
        campo(QStringLiteral("vUnTrib"), Decimal(item.unitario, 4));
        if (item.desconto > Currency(0))
            campo(QStringLiteral("vDesc"), dinheiro(item.desconto));
        campo(QStringLiteral("indTot"), QStringLiteral("1"));
        fecha();
        abre(QStringLiteral("imposto"));
        campo(QStringLiteral("vTotTrib"), dinheiro(item.tributosAproximados));
        icms(item.icms);
        contribuicao(QStringLiteral("PIS"), item.pis);
        contribuicao(QStringLiteral("COFINS"), item.cofins);
        if (item.ibsCbs)
            ibsCbs(*item.ibsCbs);
        fecha();
        fecha();
    }

    void icms(const IcmsDoItem& i)
    {
        abre(QStringLiteral("ICMS"));
        if (!i.csosn.isEmpty())
            icmsSimples(i);
        else
            icmsNormal(i);
        fecha();
    }

    void icmsNormal(const IcmsDoItem& i)
    {
        const QString& cst = i.cst;
        QString grupo = QStringLiteral("ICMS") + cst;
        if (cst == QLatin1String("41") || cst == QLatin1String("50"))
            grupo = QStringLiteral("ICMS40");
        const bool conhecido = cst == QLatin1String("00") || cst == QLatin1String("20") ||
                               cst == QLatin1String("40") || cst == QLatin1String("41") ||
                               cst == QLatin1String("50") || cst == QLatin1String("60") ||
                               cst == QLatin1String("90");
        if (!conhecido)
            recusa(QStringLiteral("CST %1 do ICMS não cabe numa venda a consumidor").arg(cst));
        abre(grupo);
        campo(QStringLiteral("orig"), QString::number(i.origem));
        campo(QStringLiteral("CST"), cst);
        if (cst == QLatin1String("00") || cst == QLatin1String("20") ||
            cst == QLatin1String("90")) {
            campo(QStringLiteral("modBC"), QStringLiteral("3")); // valor da operação
            if (cst == QLatin1String("20"))
                campo(QStringLiteral("pRedBC"), aliquota(i.reducao));
            campo(QStringLiteral("vBC"), dinheiro(i.base));
            campo(QStringLiteral("pICMS"), aliquota(i.aliquota));
            campo(QStringLiteral("vICMS"), dinheiro(i.valor));
        }
        fecha();
    }

    void icmsSimples(const IcmsDoItem& i)
    {
        const QString& c = i.csosn;
        QString grupo;
        if (c == QLatin1String("102") || c == QLatin1String("103") || c == QLatin1String("300") ||
            c == QLatin1String("400"))
            grupo = QStringLiteral("ICMSSN102");
        else if (c == QLatin1String("500") || c == QLatin1String("900"))
            grupo = QStringLiteral("ICMSSN") + c;
        else
            recusa(QStringLiteral("CSOSN %1 não cabe numa venda a consumidor").arg(c));
        abre(grupo);
        campo(QStringLiteral("orig"), QString::number(i.origem));
        campo(QStringLiteral("CSOSN"), c);
        fecha();
    }

    void contribuicao(const QString& tributo, const ContribuicaoDoItem& c)
    {
        abre(tributo);
        const QString& cst = c.cst;
        if (cst == QLatin1String("01") || cst == QLatin1String("02")) {
            abre(tributo + QStringLiteral("Aliq"));
            campo(QStringLiteral("CST"), cst);
            campo(QStringLiteral("vBC"), dinheiro(c.base));
            campo(QStringLiteral("p") + tributo, aliquota(c.aliquota));
            campo(QStringLiteral("v") + tributo, dinheiro(c.valor));
        } else if (cst == QLatin1String("04") || cst == QLatin1String("05") ||
                   cst == QLatin1String("06") || cst == QLatin1String("07") ||
                   cst == QLatin1String("08") || cst == QLatin1String("09")) {
            abre(tributo + QStringLiteral("NT"));
            campo(QStringLiteral("CST"), cst);
        } else {
            // 49 (outras saídas) e as demais: grupo "Outr" com base e alíquota zeradas
            // quando o fechamento não calculou a contribuição.
            abre(tributo + QStringLiteral("Outr"));
            campo(QStringLiteral("CST"), cst);
            campo(QStringLiteral("vBC"), dinheiro(c.base));
            campo(QStringLiteral("p") + tributo, aliquota(c.aliquota));
            campo(QStringLiteral("v") + tributo, dinheiro(c.valor));
        }
        fecha();
        fecha();
    }

    void ibsCbs(const IbsCbsDoItem& t)
    {
        abre(QStringLiteral("IBSCBS"));
        campo(QStringLiteral("CST"), t.cst);
        campo(QStringLiteral("cClassTrib"), t.classificacao);
        abre(QStringLiteral("gIBSCBS"));
        campo(QStringLiteral("vBC"), dinheiro(t.base));
        abre(QStringLiteral("gIBSUF"));
        campo(QStringLiteral("pIBSUF"), aliquota(t.aliquotaIbsUf));
        campo(QStringLiteral("vIBSUF"), dinheiro(t.valorIbsUf));
        fecha();
        abre(QStringLiteral("gIBSMun"));
        campo(QStringLiteral("pIBSMun"), aliquota(t.aliquotaIbsMun));
        campo(QStringLiteral("vIBSMun"), dinheiro(t.valorIbsMun));
        fecha();
        campo(QStringLiteral("vIBS"), dinheiro(t.valorIbsUf + t.valorIbsMun));
        abre(QStringLiteral("gCBS"));
        campo(QStringLiteral("pCBS"), aliquota(t.aliquotaCbs));
        campo(QStringLiteral("vCBS"), dinheiro(t.valorCbs));
        fecha();
        fecha();
        fecha();
    }

    void total()
    {
        const TotaisDaNota& t = m_totais;
        const QString zero = QStringLiteral("0.00");
        abre(QStringLiteral("total"));
        abre(QStringLiteral("ICMSTot"));
        campo(QStringLiteral("vBC"), dinheiro(t.baseIcms));
        campo(QStringLiteral("vICMS"), dinheiro(t.icms));
        campo(QStringLiteral("vICMSDeson"), zero);
        campo(QStringLiteral("vFCP"), zero);
        campo(QStringLiteral("vBCST"), zero);
        campo(QStringLiteral("vST"), zero);
        campo(QStringLiteral("vFCPST"), zero);
        campo(QStringLiteral("vFCPSTRet"), zero);
        campo(QStringLiteral("vProd"), dinheiro(t.produtos));
        campo(QStringLiteral("vFrete"), zero);
        campo(QStringLiteral("vSeg"), zero);
        campo(QStringLiteral("vDesc"), dinheiro(t.desconto));
        campo(QStringLiteral("vII"), zero);
        campo(QStringLiteral("vIPI"), zero);
        campo(QStringLiteral("vIPIDevol"), zero);
        campo(QStringLiteral("vPIS"), dinheiro(t.pis));
        campo(QStringLiteral("vCOFINS"), dinheiro(t.cofins));
        campo(QStringLiteral("vOutro"), zero);
        campo(QStringLiteral("vNF"), dinheiro(t.nota));
        campo(QStringLiteral("vTotTrib"), dinheiro(t.tributosAproximados));
        fecha();
        if (t.temIbsCbs) {
            abre(QStringLiteral("IBSCBSTot"));
            campo(QStringLiteral("vBCIBSCBS"), dinheiro(t.baseIbsCbs));
            abre(QStringLiteral("gIBS"));
            abre(QStringLiteral("gIBSUF"));
            campo(QStringLiteral("vDif"), zero);
            campo(QStringLiteral("vDevTrib"), zero);
            campo(QStringLiteral("vIBSUF"), dinheiro(t.ibsUf));
            fecha();
            abre(QStringLiteral("gIBSMun"));
            campo(QStringLiteral("vDif"), zero);
            campo(QStringLiteral("vDevTrib"), zero);
            campo(QStringLiteral("vIBSMun"), dinheiro(t.ibsMun));
            fecha();
            campo(QStringLiteral("vIBS"), dinheiro(t.ibsUf + t.ibsMun));
            campo(QStringLiteral("vCredPres"), zero);
            campo(QStringLiteral("vCredPresCondSus"), zero);
            fecha();
            abre(QStringLiteral("gCBS"));
            campo(QStringLiteral("vDif"), zero);
            campo(QStringLiteral("vDevTrib"), zero);
            campo(QStringLiteral("vCBS"), dinheiro(t.cbs));
            campo(QStringLiteral("vCredPres"), zero);
            campo(QStringLiteral("vCredPresCondSus"), zero);
            fecha();
            fecha();
        }
        fecha();
    }

    void pag()
    {
        abre(QStringLiteral("pag"));
        for (const PagamentoDaNota& p : m_nota.pagamentos) {
            abre(QStringLiteral("detPag"));
            if (p.aPrazo)
                campo(QStringLiteral("indPag"), QStringLiteral("1"));
            campo(QStringLiteral("tPag"), p.tipo);
            if (p.tipo == QLatin1String("99"))
                campo(QStringLiteral("xPag"), p.descricao.trimmed().left(60));
            campo(QStringLiteral("vPag"), dinheiro(p.valor));
            if (p.cartao || grupoDeCartao(p.tipo)) {
                const CartaoDoPagamento cartao = p.cartao.value_or(CartaoDoPagamento{});
                abre(QStringLiteral("card"));
                campo(QStringLiteral("tpIntegra"), QString::number(cartao.integracao));
                if (!cartao.cnpj.isEmpty())
                    campo(QStringLiteral("CNPJ"), cartao.cnpj);
                if (!cartao.bandeira.isEmpty())
                    campo(QStringLiteral("tBand"), cartao.bandeira);
                if (!cartao.autorizacao.isEmpty())
                    campo(QStringLiteral("cAut"), cartao.autorizacao);
                fecha();
            }
            fecha();
        }
        if (m_nota.troco > Currency(0))
            campo(QStringLiteral("vTroco"), dinheiro(m_nota.troco));
        fecha();
    }

    // Depois de pag (e de infAdic, que a NFC-e do caixa não leva), como a sequência do esquema.
    void responsavelTecnico()
    {
        const ResponsavelTecnico& r = m_nota.responsavelTecnico;
        if (!r.informado())
            return;
        abre(QStringLiteral("infRespTec"));
        campo(QStringLiteral("CNPJ"), r.cnpj);
        campo(QStringLiteral("xContato"), r.contato.trimmed());
        campo(QStringLiteral("email"), r.email.trimmed());
        campo(QStringLiteral("fone"), r.telefone);
        if (!r.csrt.isEmpty()) {
            campo(QStringLiteral("idCSRT"), r.idCsrt);
            campo(QStringLiteral("hashCSRT"), HashDoCsrt(r.csrt, ChaveDaNota(m_nota)));
        }
        fecha();
    }

    const NotaConsumidor& m_nota;
    QXmlStreamWriter m_xml;
    TotaisDaNota m_totais;
};

} // namespace

QString Decimal(Currency valor, int casas)
{
    int64_t escalado = valor.escalado();
    const bool negativo = escalado < 0;
    int64_t absoluto = negativo ? -escalado : escalado;
    int64_t divisor = 1;
    for (int i = casas; i < 4; ++i)
        divisor *= 10;
    absoluto = (absoluto + divisor / 2) / divisor;
    int64_t potencia = 1;
    for (int i = 0; i < casas; ++i)
        potencia *= 10;
    QString texto = QString::number(absoluto / potencia);
    if (casas > 0)
        texto += QLatin1Char('.') + comZeros(absoluto % potencia, casas);
    return negativo && absoluto != 0 ? QLatin1Char('-') + texto : texto;
}

QString HashDoCsrt(const QString& csrt, const QString& chave)
{
    const QByteArray dados = (csrt + chave).toUtf8();
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (EVP_Digest(dados.constData(), static_cast<size_t>(dados.size()), resumo, &tamanho,
                   EVP_sha1(), nullptr) != 1)
        throw ErroNaNota("hashCSRT: SHA-1 indisponível");
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(resumo), static_cast<int>(tamanho)).toBase64());
}

QString DataHoraUtc(const QDateTime& momento)
{
    const int segundos = momento.offsetFromUtc();
    const int minutos = std::abs(segundos) / 60;
    return momento.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           (segundos < 0 ? QLatin1Char('-') : QLatin1Char('+')) + comZeros(minutos / 60, 2) +
           QLatin1Char(':') + comZeros(minutos % 60, 2);
}

TotaisDaNota SomaTotais(const NotaConsumidor& nota)
{
    TotaisDaNota t;
    for (const ItemDaNota& item : nota.itens) {
        const QString& cst = item.icms.cst;
        if (cst == QLatin1String("00") || cst == QLatin1String("20") ||
            cst == QLatin1String("90")) {
            t.baseIcms += item.icms.base;
            t.icms += item.icms.valor;
        }
        t.produtos += item.bruto;
        t.desconto += item.desconto;
        t.pis += item.pis.valor;
        t.cofins += item.cofins.valor;
        t.tributosAproximados += item.tributosAproximados;
        if (item.ibsCbs) {
            t.temIbsCbs = true;
            t.baseIbsCbs += item.ibsCbs->base;
            t.ibsUf += item.ibsCbs->valorIbsUf;
            t.ibsMun += item.ibsCbs->valorIbsMun;
            t.cbs += item.ibsCbs->valorCbs;
        }
    }
    t.nota = t.produtos - t.desconto;
    return t;
}

QString ChaveDaNota(const NotaConsumidor& nota)
{
    PartesDaChave p;
    p.codigoUf = CodigoDaUf(nota.emitente.endereco.uf);
    p.emissao = nota.emissao.date();
    p.cnpj = nota.emitente.cnpj;
    p.modelo = 65;
    p.serie = nota.serie;
    p.numero = nota.numero;
    p.tipoEmissao = nota.tipoEmissao;
    p.codigoNumerico = nota.codigoNumerico;
    try {
        return MontaChave(p);
    } catch (const std::invalid_argument& e) {
        throw ErroNaNota(e.what());
    }
}

QByteArray EscreveNFCe(const NotaConsumidor& nota)
{
    QByteArray saida;
    Escrita(nota, saida).documento();
    return saida;
}
