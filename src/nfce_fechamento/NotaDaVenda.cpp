#include "NotaDaVenda.h"

#include "CalculoICMS.h"
#include "ChaveDeAcesso.h"
#include "EmissaoNFCe.h"
#include "EscritorNFCe.h"
#include "Query.h"
#include "Tdm.h"
#include "Texto.h"
#include "TiposDePagamento.h"

#include <QRegularExpression>
#include <cmath>
#include <map>

namespace
{

// GTIN-8, 12, 13 ou 14 com o dígito conferido; os prefixos 2 (uso interno da loja, balança)
// não são GTIN e o autorizador os recusa.
bool EhGtin(const QString& codigo)
{
    static const QRegularExpression digitos(QStringLiteral("^(\\d{8}|\\d{12,14})$"));
    if (!digitos.match(codigo).hasMatch())
        return false;
    const QString d = codigo.rightJustified(14, u'0');
    if (d.mid(1).startsWith(u'2') && codigo.size() == 13)
        return false;
    int soma = 0;
    for (int i = 0; i < 13; ++i)
        soma += d.at(i).digitValue() * (i % 2 ? 1 : 3);
    return (10 - soma % 10) % 10 == d.at(13).digitValue();
}

Emitente EmitenteDaEmpresa(Tdm& dm, int empresa, const ConfiguracaoNFCe& c)
{
    fb::Query q(dm.banco(), dm.transacao());
    dm.AbreSQL(
        q,
        QStringLiteral("select first 1 p.no_cnpj_cpf, p.no_ie_rg, p.nm_pessoa, p.nm_pesquisa, "
                       "p.id_regime_tributario, e.nm_logradouro, e.ds_numero, e.ds_complemento, "
                       "e.nm_bairro, e.no_cep, c.nm_cidade, c.sg_estado, p.ds_fone_sintegra "
                       "from cad_pessoa p left join cad_end_pessoa e on e.id_pessoa = p.id_pessoa "
                       "left join tab_cidade c on c.id_cidade = e.id_cidade where p.id_pessoa = "
                       ":empresa order by case when e.st_fatura = 'S' then 0 else 1 end, "
                       "e.id_end_pessoa"),
        {{"empresa", fb::Value(empresa)}});
    if (q.isEmpty())
        throw ErroNaNota(QStringLiteral("a empresa %1 não está no cadastro de pessoas")
                             .arg(empresa)
                             .toStdString());
    auto texto = [&](const char* coluna) {
        return q.fieldByName(QString::fromLatin1(coluna)).asString().trimmed();
    };
    Emitente e;
    e.cnpj = SoDigitos(texto("no_cnpj_cpf"));
    e.inscricaoEstadual = SoDigitos(texto("no_ie_rg"));
    e.razaoSocial = texto("nm_pessoa");
    e.nomeFantasia = texto("nm_pesquisa");
    // ID_REGIME_TRIBUTARIO da retaguarda: 1 Simples, 2 Simples com excesso, 3 normal, 4 MEI.
    const int regime = q.fieldByName("id_regime_tributario").asInteger();
    e.crt = regime >= 1 && regime <= 4 ? regime : 3;
    EnderecoEmitente& end = e.endereco;
    end.logradouro = texto("nm_logradouro");
    end.numero = texto("ds_numero").isEmpty() ? QStringLiteral("S/N") : texto("ds_numero");
    end.complemento = texto("ds_complemento");
    end.bairro = texto("nm_bairro");
    end.cep = SoDigitos(texto("no_cep"));
    end.municipio = texto("nm_cidade");
    end.uf = texto("sg_estado");
    end.telefone = SoDigitos(texto("ds_fone_sintegra"));
    // A retaguarda não guarda o código IBGE da cidade: ele vem do INI local do caixa.
    end.codigoMunicipio = c.codigoMunicipio;
    if (e.cnpj.size() != 14)
        throw ErroNaNota("a empresa do caixa não tem CNPJ no cadastro");
    if (end.uf.isEmpty() || end.logradouro.isEmpty())
        throw ErroNaNota("a empresa do caixa não tem endereço com cidade no cadastro");
    if (QString::number(end.codigoMunicipio).size() != 7 ||
        QString::number(end.codigoMunicipio).left(2).toInt() != CodigoDaUf(end.uf))
        throw ErroNaNota(
            QStringLiteral("o código IBGE do município (CodigoMunicipio em [NFCe] do INI local) "
                           "falta ou não é de %1")
                .arg(end.uf)
                .toStdString());
    return e;
}

QString CfopDaNatureza(Tdm& dm, int natureza)
{
    const QString cfop =
        SoDigitos(dm.UmValor(QStringLiteral("select cd_cfop from tab_nat_operacao where "
                                            "id_nat_operacao = %1")
                                 .arg(natureza))
                      .toString());
    // A NFC-e é sempre uma venda dentro do estado.
    if (cfop.size() != 4 || !cfop.startsWith(u'5'))
        return QStringLiteral("5102");
    return cfop;
}

// O CSOSN da regra de cada produto, só para o Simples (a regra é a mesma que o cálculo achou).
QString CsosnDaRegra(Tdm& dm, CalculoICMS& icms, int produto, const VendaParaNota& v)
{
    if (!icms.RegraICMS(produto, v.natureza, v.uf, v.diaDosTributos).isEmpty())
        return QString();
    return dm
        .UmValor(QStringLiteral("select cd_csosn from tab_regra_icms where id_regra_icms = "
                                "%1")
                     .arg(icms.iRegraICMS))
        .toString()
        .trimmed();
}

std::vector<ItemDaNota> ItensDaVenda(Tdm& dm, CalculoICMS& icms, const VendaParaNota& v,
                                     const Emitente& emitente)
{
    const QString cfop = CfopDaNatureza(dm, v.natureza);
    // Na transação do fechamento, não na geral do AbreSQL: o ICMS que o cálculo acabou de gravar
    // nos itens só é confirmado com a conclusão, e a geral leria o do registro (tudo CST 00).
    fb::Query q(dm.banco(), dm.transacao());
    q.setSql(QStringLiteral(
        "select i.id_produto, p.cd_produto, coalesce(i.nm_produto, p.nm_produto) as nome, "
        "p.ds_unidade, p.ds_codigo_ipi, p.id_origem_merc, i.qt_produto, i.vl_unitario, "
        "i.vl_total, coalesce(i.vl_desconto, 0) as vl_desconto, coalesce(i.id_tribut_icms, "
        "0) as id_tribut_icms, coalesce(i.po_aliq_icms, 0) as po_aliq_icms, "
        "coalesce(i.po_reducao_icms, 0) as po_reducao_icms, coalesce(i.vl_icms, 0) as "
        "vl_icms, coalesce(i.vl_outros_tributos, 0) + coalesce(i.vl_outros_tributos_est, 0) "
        "as tributos from mov_nf_comercio_item i inner join cad_produto p on p.id_produto = "
        "i.id_produto where i.id_nf_comercio = :id order by i.no_item, "
        "i.id_nf_comercio_item"));
    q.paramByName("id").setAsInteger(v.operacao);
    q.open();
    std::vector<ItemDaNota> itens;
    std::map<int, QString> csosns;
    for (q.first(); !q.eof(); q.next()) {
        ItemDaNota item;
        const int produto = q.fieldByName("id_produto").asInteger();
        item.codigo = q.fieldByName("cd_produto").asString().trimmed();
        if (EhGtin(item.codigo))
            item.gtin = item.codigo;
        item.descricao = q.fieldByName("nome").asString().trimmed().left(120);
        item.ncm = SoDigitos(q.fieldByName("ds_codigo_ipi").asString());
        if (item.ncm.size() != 8)
            throw ErroNaNota(QStringLiteral("o produto %1 não tem NCM de 8 dígitos no cadastro")
                                 .arg(item.codigo)
                                 .toStdString());
        item.unidade = q.fieldByName("ds_unidade").asString().trimmed();
        if (item.unidade.isEmpty())
            item.unidade = QStringLiteral("UN");
        item.quantidade = q.fieldByName("qt_produto").asCurrency();
        item.unitario = q.fieldByName("vl_unitario").asCurrency();
        item.bruto = q.fieldByName("vl_total").asCurrency();
        item.desconto = q.fieldByName("vl_desconto").asCurrency();
        item.tributosAproximados = q.fieldByName("tributos").asCurrency();

        const int tributacao = q.fieldByName("id_tribut_icms").asInteger();
        IcmsDoItem& icmsItem = item.icms;
        const int origem = q.fieldByName("id_origem_merc").asInteger();
        icmsItem.origem = origem >= 0 && origem <= 8 ? origem : 0;
        bool substituicao = false;
        if (emitente.crt == 3) {
            icmsItem.cst = CstParaConsumidor(tributacao);
            substituicao = icmsItem.cst == u"60";
            icmsItem.aliquota = q.fieldByName("po_aliq_icms").asCurrency();
            icmsItem.reducao = q.fieldByName("po_reducao_icms").asCurrency();
            icmsItem.valor = q.fieldByName("vl_icms").asCurrency();
            // a base como o cálculo do fechamento a tomou: o valor do item reduzido
            icmsItem.base = Currency::fromDouble(
                std::round(item.bruto.toDouble() * (1 - icmsItem.reducao.toDouble() / 100) * 100) /
                100);
            if (icmsItem.valor == Currency() && icmsItem.cst != u"00" && icmsItem.cst != u"20")
                icmsItem.base = icmsItem.aliquota = Currency();
        } else {
            auto achado = csosns.find(produto);
            if (achado == csosns.end())
                achado = csosns.emplace(produto, CsosnDaRegra(dm, icms, produto, v)).first;
            icmsItem.csosn = CsosnParaConsumidor(achado->second, tributacao);
            substituicao = icmsItem.csosn == u"500";
        }
        item.cfop = CfopDoItem(cfop, substituicao);
        if (emitente.crt == 3)
            item.ibsCbs = IbsCbsDoAnoDeTeste(item.bruto - item.desconto);
        itens.push_back(std::move(item));
    }
    if (itens.empty())
        throw ErroNaNota("a venda não tem itens");
    return itens;
}

} // namespace

QString CstParaConsumidor(int tributacao)
{
    switch (tributacao) {
    case 0:
        return QStringLiteral("00");
    case 20:
        return QStringLiteral("20");
    case 40:
        return QStringLiteral("40");
    case 41:
        return QStringLiteral("41");
    case 50:
        return QStringLiteral("50");
    case 60:
        return QStringLiteral("60");
    default:
        return QStringLiteral("90");
    }
}

QString CsosnParaConsumidor(const QString& daRegra, int tributacao)
{
    const QString c = daRegra.trimmed();
    if (c == u"102" || c == u"103" || c == u"300" || c == u"400" || c == u"500" || c == u"900")
        return c;
    if (c == u"101")
        return QStringLiteral("102");
    if (c == u"201" || c == u"202" || c == u"203")
        return QStringLiteral("900");
    switch (tributacao) {
    case 40:
    case 41:
        return QStringLiteral("103");
    case 60:
        return QStringLiteral("500");
    case 0:
    case 20:
        return QStringLiteral("102");
    default:
        return QStringLiteral("900");
    }
}

QString CfopDoItem(const QString& daNatureza, bool substituicao)
{
    if (substituicao && daNatureza == u"5102")
        return QStringLiteral("5405");
    return daNatureza;
}

NotaConsumidor NotaDaVenda(Tdm& dm, CalculoICMS& icms, const VendaParaNota& v,
                           const ConfiguracaoNFCe& configuracao)
{
    NotaConsumidor nota;
    nota.emitente = EmitenteDaEmpresa(dm, v.empresa, configuracao);
    const QString documento = SoDigitos(v.documentoCliente);
    if (documento.size() == 11 || documento.size() == 14)
        nota.consumidor = Consumidor{documento, QString()};
    nota.itens = ItensDaVenda(dm, icms, v, nota.emitente);
    RateiaDescontoDaVenda(nota.itens, v.descontoDaVenda);
    for (const PagamentoDaVenda& p : v.pagamentos) {
        if (p.valor <= Currency())
            continue;
        PagamentoDaNota pag;
        pag.tipo = TipoDePagamento(p.forma, p.nome, configuracao.tiposDePagamento);
        if (pag.tipo == u"99")
            pag.descricao = p.nome.trimmed().isEmpty() ? QStringLiteral("OUTROS") : p.nome;
        pag.valor = p.valor;
        pag.aPrazo = p.aPrazo;
        // Sem TEF integrado: o cartão e o PIX vão com tpIntegra 2, sem credenciadora.
        if (pag.tipo == u"03" || pag.tipo == u"04" || pag.tipo == u"17")
            pag.cartao = CartaoDoPagamento{};
        nota.pagamentos.push_back(pag);
    }
    nota.troco = v.troco;
    nota.responsavelTecnico = configuracao.responsavelTecnico;
    return nota;
}
