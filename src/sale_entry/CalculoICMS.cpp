#include "CalculoICMS.h"

#include "ArquivoDeLog.h"
#include "Arredondamento.h"
#include "ComandosEmBloco.h"
#include "Mensagens.h"
#include "OperacaoCorrente.h"
#include "Query.h"
#include "RegraICMSVigente.h"
#include "Tdm.h"
#include "Texto.h"
#include "Transaction.h"
#include "UnidadeDeTrabalho.h"

#include <QStringList>
#include <map>
#include <stdexcept>

namespace
{

Currency Arredondar(double valor, int casas)
{
    return Currency::fromDouble(ArredondaValor(valor, casas));
}

} // namespace

Currency ICMSSubstituicao(Currency aliquotaDestino, Currency baseSubstituicao,
                          Currency icmsProprioSubstituidos)
{
    const Currency devido =
        Currency::fromDouble(aliquotaDestino.toDouble() / 100 * baseSubstituicao.toDouble());
    const Currency st = devido - icmsProprioSubstituidos;
    return st < Currency() ? Currency() : st;
}

// ---------------------------------------------------------------- regra

QString CalculoICMS::RegraICMS(int idProduto, int idNatOperacao, const QString& sEstadoDestinatario,
                               const QDate& DataEmissao)
{
    iGrupoICMS = 0;
    iRegraICMS = 0;
    nAliquotaICMS = nRedutorICMS = nMVA = Currency();
    sTXTRegraIcms.clear();
    sTipoTributacao.clear();
    // A natureza e o dia são os que quem calcula escolheu: a mesma regra do cupom, em qualquer
    // processo.
    const RegraICMSVigente& regra =
        regras.regra(m_dm, idProduto, idNatOperacao, sEstadoDestinatario, DataEmissao);
    if (regra.falta != RegraICMSVigente::Falta::Grupo)
        iGrupoICMS = regra.grupo;
    if (!regra.achada())
        return regra.aviso();
    iRegraICMS = regra.regra;
    sTipoTributacao = regra.tipoTributacao;
    nAliquotaICMS = regra.aliquota;
    nRedutorICMS = regra.reducao;
    nMVA = regra.mva;
    iTributICMS = regra.tributacao;
    sTXTRegraIcms = regra.mensagemFisco;
    sCodigoRegra = procuraMsgFisco(sTXTRegraIcms);
    if (!sCodigoRegra.trimmed().isEmpty())
        sCodigoRegra = QStringLiteral("%1").arg(sCodigoRegra.toInt(), 2, 10, QLatin1Char('0'));
    return QString();
}

QString CalculoICMS::procuraMsgFisco(const QString& Msg) const
{
    if (Msg.trimmed().isEmpty())
        return QString();
    for (size_t i = 0; i < sTXTMsgFisco.size(); ++i)
        if (sTXTMsgFisco[i].trimmed().mid(3, 251) == Msg)
            return QString::number(i + 1);
    return QString();
}

void CalculoICMS::AdicionaCodigoFiscal(const QString& CodigoFiscal)
{
    for (QString& entrada : sCodigoFiscal) {
        if (entrada == CodigoFiscal)
            return;
        if (entrada.isEmpty()) {
            entrada = CodigoFiscal;
            return;
        }
    }
}

QString CalculoICMS::procuraCodigoFiscal(const QString& CodigoFiscal) const
{
    if (CodigoFiscal.trimmed().isEmpty())
        return QString();
    for (size_t i = 0; i < sCodigoFiscal.size(); ++i)
        if (sCodigoFiscal[i] == CodigoFiscal)
            return QString::number(i + 1);
    return QString();
}

CalculoICMS::CalculoICMS(Tdm& dm, Mensagens& mensagens) : m_dm(dm), m_mensagens(mensagens) {}

CalculoICMS::~CalculoICMS() = default;

void CalculoICMS::CarregaParametros(int idEmpresa, int idNatOperacao)
{
    // Num fechamento, a empresa e a natureza são lidas uma vez (a classificação, a conferência
    // da substituição e o cálculo perguntam o mesmo).
    const ParametrosLidos chave{regras.operacao() != 0 ? regras.fechamento() : 0, idEmpresa,
                                idNatOperacao};
    if (chave.fechamento != 0 && chave == m_parametrosLidos)
        return;
    // A empresa e a natureza numa leitura só; sem o cadastro, a tributação vale "S". Na
    // transação de trabalho, a do fechamento.
    fb::Query q(m_dm.banco(), m_dm.transacao());
    Tdm::AbreNaTransacaoDaConsulta(
        q,
        QStringLiteral(" SELECT (select count(*) from cad_pessoa where id_pessoa = "
                       ":empresa) as tem_empresa, (select first 1 ct_tributacao_icms "
                       "FROM cad_pessoa WHERE id_pessoa = :empresa) as ct_tributacao_icms, "
                       "(select count(*) from tab_nat_operacao where id_nat_operacao = "
                       ":natureza) as tem_natureza, (select first 1 st_trib_icms FROM "
                       "tab_nat_operacao WHERE id_nat_operacao = :natureza) as "
                       "st_trib_icms from rdb$database"),
        {{"empresa", fb::Value(int64_t(idEmpresa))},
         {"natureza", fb::Value(int64_t(idNatOperacao))}});
    sEmpresaTributaICMS = q.fieldByName("tem_empresa").asInteger() > 0
                              ? q.fieldByName("ct_tributacao_icms").asString()
                              : QStringLiteral("S");
    sOperacaoTributaICMS = q.fieldByName("tem_natureza").asInteger() > 0
                               ? q.fieldByName("st_trib_icms").asString()
                               : QStringLiteral("S");
    m_parametrosLidos = chave;
}

// ---------------------------------------------------------------- cálculo

void CalculoICMS::Calcular(const Operacao& operacao)
{
    ComandosEmBloco escritas(m_dm.banco(), transacaoDosItens());
    Calcular(operacao, escritas);
    escritas.executa();
}

void CalculoICMS::Calcular(const Operacao& operacao, ComandosEmBloco& escritas)
{
    m_escritas = &escritas;
    m_aliquotasLidas = false;
    m_op = operacao;
    if (!m_dm.operacao.carrega(m_op.idNFComercio))
        throw std::runtime_error(
            QStringLiteral("A operação %1 não está no banco para o cálculo do ICMS")
                .arg(m_op.idNFComercio)
                .toStdString());
    OperacaoCorrente& nf = m_dm.operacao;
    // A natureza é a da própria operação (a que o fechamento gravou e o cupom usou), a mesma em
    // qualquer processo; a do caixa vale só para uma operação gravada sem natureza.
    if (!nf.campo("ID_NAT_OPERACAO").isNull())
        m_op.iTipoOPeracao = nf.campo("ID_NAT_OPERACAO").asInteger();
    // O dia das regras é o dado por quem calcula. Sem ele (uma conferência que não sabe o dia do
    // cupom), vale o dia gravado com a operação, nunca um dia vazio: com ele as regras com
    // validade sumiriam e o item ficaria sem ICMS.
    if (!m_op.DataAberturaCupom.isValid()) {
        m_op.DataAberturaCupom = nf.campo("DT_EMISSAO").asDate();
        qCWarning(lcCaixa).noquote()
            << "o ICMS da operação" << m_op.idNFComercio
            << "foi calculado sem o dia do cupom: vale o da emissão gravada,"
            << m_op.DataAberturaCupom.toString(QStringLiteral("dd/MM/yyyy"));
    }
    nVl_Base_Sub = nVl_ICMS_Sub = nFreteSubst = nDepesasSubst = nBase_ICMSCalc = nVl_ICMS =
        nBase_ICMS = Currency();
    CarregaParametros(m_op.iNossaEmpresa, m_op.iTipoOPeracao);
    // Os itens são lidos uma vez; a limpeza, o ICMS de cada um e o custo real vão ao banco
    // juntos, no bloco de quem calcula (o fechamento confirma com a conclusão).
    leItens();
    ZerarIPIICMS();
    const bool tributa = sEmpresaTributaICMS == u"S" && sOperacaoTributaICMS == u"S";
    if (tributa) {
        CalculaICMS();
        if (bSubstTributaria)
            CalculaICMSSubst();
    }
    const Currency total = nf.campo("VL_TOTAL_NF").asCurrency();
    CustoReal(total - nf.campo("VL_DESCONTO").asCurrency(), total);
    m_escritas = nullptr;
    m_aliquotasLidas = false;

    nf.edita();
    // O líquido parte do total da operação: o valor de trabalho que o programa antigo usava
    // nunca era preenchido e gravava só as retenções, negativas.
    nf.campo("VL_LIQUIDO")
        .setAsCurrency(total - nf.campo("VL_RETENCAO_IR").asCurrency() -
                       nf.campo("VL_RETENCAO_PIS").asCurrency() -
                       nf.campo("VL_RETENCAO_COFINS").asCurrency() -
                       nf.campo("VL_RETENCAO_CSLL").asCurrency());
}

fb::Transaction& CalculoICMS::transacaoDosItens()
{
    fb::Transaction& tr = m_dm.IBQRegravar.transaction();
    if (!tr.active())
        tr.start();
    return tr;
}

void CalculoICMS::leItens()
{
    // os itens que o fechamento já leu para a conferência e o cupom (nada os mudou desde então);
    // numa conclusão pela conferência da abertura, lidos agora
    m_itens.clear();
    fb::Query& itens = m_dm.ItensDaOperacao(m_op.idNFComercio);
    for (itens.first(); !itens.eof(); itens.next())
        m_itens.push_back({itens.fieldByName("ID_NF_COMERCIO_ITEM").asInteger(),
                           itens.fieldByName("ID_PRODUTO").asInteger(),
                           itens.fieldByName("ID_TRIBUT_ICMS").asInteger(),
                           itens.fieldByName("QT_PRODUTO").asDouble(),
                           itens.fieldByName("VL_UNITARIO").asDouble(),
                           itens.fieldByName("VL_IPI").asCurrency(), Currency(),
                           itens.fieldByName("ICMS_DS_CODIGO_IPI").asString(),
                           itens.fieldByName("ICMS_DS_ORIGEM_MERC").asString()});
}

void CalculoICMS::ZerarIPIICMS()
{
    // todos os itens da operação num comando só
    m_escritas->acrescenta(
        QStringLiteral("UPDATE mov_nf_comercio_item SET po_aliq_icms = 0, po_reducao_icms = 0, "
                       "vl_custo_real = 0, vl_icms = 0, cd_ipi = '', cd_regra = '' WHERE "
                       "id_nf_comercio = %1")
            .arg(m_op.idNFComercio));
    for (ItemCalculado& item : m_itens)
        item.icms = Currency();
}

void CalculoICMS::CalculaICMS()
{
    nVl_ICMS = nBase_ICMS = nBase_ICMS_Reduzida = Currency();
    bSubstTributaria = false;
    const Currency S = m_dm.operacao.campo("VL_SEGURO").asCurrency();

    // a regra de cada produto é procurada uma vez por operação, não uma vez por item
    struct RegraDoProduto {
        QString retorno, tipoTributacao, txtRegra, codigoRegra;
        int grupo = 0, regra = 0, tributacao = 0;
        Currency aliquota, redutor, mva;
    };
    std::map<int, RegraDoProduto> regras;
    auto regraDoProduto = [&](int produto) {
        auto achada = regras.find(produto);
        if (achada == regras.end()) {
            RegraDoProduto r;
            r.retorno =
                RegraICMS(produto, m_op.iTipoOPeracao, m_op.sEstado, m_op.DataAberturaCupom);
            r.tipoTributacao = sTipoTributacao;
            r.txtRegra = sTXTRegraIcms;
            r.codigoRegra = sCodigoRegra;
            r.grupo = iGrupoICMS;
            r.regra = iRegraICMS;
            r.tributacao = iTributICMS;
            r.aliquota = nAliquotaICMS;
            r.redutor = nRedutorICMS;
            r.mva = nMVA;
            achada = regras.emplace(produto, r).first;
        }
        const RegraDoProduto& r = achada->second;
        sTipoTributacao = r.tipoTributacao;
        sTXTRegraIcms = r.txtRegra;
        sCodigoRegra = r.codigoRegra;
        iGrupoICMS = r.grupo;
        iRegraICMS = r.regra;
        iTributICMS = r.tributacao;
        nAliquotaICMS = r.aliquota;
        nRedutorICMS = r.redutor;
        nMVA = r.mva;
        return r.retorno;
    };

    for (ItemCalculado& item : m_itens) {
        const double Q = item.quantidade;
        const double P = item.unitario;
        sRetorno = regraDoProduto(item.produto);
        if (!sRetorno.isEmpty()) {
            m_mensagens.erro(sRetorno);
            continue;
        }
        const double A = nAliquotaICMS.toDouble();
        const double R = nRedutorICMS.toDouble();

        // Sem origem ou sem NCM o item fica sem eles, em vez de herdar os do item anterior.
        const QString& origem = item.origem;
        const QString digitoOrigem = origem.trimmed().isEmpty() ? QString() : origem.left(1);
        const QString& ipi = item.codigoIpi;
        const QString ncm = ipi.trimmed().isEmpty()
                                ? QString()
                                : ipi.mid(0, 4) + u'.' + ipi.mid(4, 2) + u'.' + ipi.mid(6, 4);
        if (!ncm.isEmpty())
            AdicionaCodigoFiscal(ncm);

        const Currency reduzida = Arredondar(Q * P * (1 - R / 100), 2) + S;
        const Currency cheia = Arredondar(Q * P, 2) + S;
        nBase_ICMS_Reduzida += reduzida;
        nBase_ICMS += cheia;
        const Currency V = A == 0 ? Currency() : Arredondar(reduzida.toDouble() * A / 100, 2);
        nVl_ICMS += V;
        if (V == Currency()) {
            nBase_ICMS -= cheia;
            nVl_ICMS -= V;
        }
        sCodigo = procuraCodigoFiscal(ncm);
        if (!sCodigo.trimmed().isEmpty())
            sCodigo = LetraDaSequencia(sCodigo.toInt());
        const QString situacao = digitoOrigem + sTipoTributacao;

        const auto L = [](const fb::Value& v) { return ComandosEmBloco::Literal(v); };
        item.icms = V;
        item.tributacao = iTributICMS;
        m_escritas->acrescenta(
            QStringLiteral(
                "UPDATE mov_nf_comercio_item SET po_aliq_icms = %1, po_reducao_icms = %2, "
                "id_tribut_icms = %3, vl_icms = %4, cd_ipi = %5, cd_regra = %6, "
                "cd_situacao_tributaria = %7 WHERE id_nf_comercio_item = %8")
                .arg(L(nAliquotaICMS), L(nRedutorICMS), L(int64_t(iTributICMS)), L(V), L(sCodigo),
                     L(sCodigoRegra), L(situacao), L(int64_t(item.id))));
        if (iTributICMS == 10)
            bSubstTributaria = true;
    }
    GravaNF();
}

void CalculoICMS::leAliquotasDosEstados(int empresa, int destinatario)
{
    // a da empresa e a do destinatário da substituição numa leitura só, na transação de trabalho
    // do fechamento (a outra ficaria aberta só por ela, e o fim do fechamento a confirmaria)
    m_aliquotasDosEstados.clear();
    fb::Query q(m_dm.banco(), m_dm.transacao());
    q.setSql(QStringLiteral("SELECT cad_pessoa.id_pessoa, tab_estado.po_aliq_icms FROM cad_pessoa "
                            "INNER JOIN cad_end_pessoa ON (cad_pessoa.id_pessoa = "
                            "cad_end_pessoa.id_pessoa) INNER JOIN tab_cidade ON "
                            "(tab_cidade.id_cidade = cad_end_pessoa.id_cidade) INNER JOIN "
                            "tab_estado ON (tab_estado.sg_estado = tab_cidade.sg_estado) WHERE "
                            "cad_pessoa.id_pessoa in (:empresa, :destinatario)"));
    q.paramByName(QStringLiteral("empresa")).setAsInteger(empresa);
    q.paramByName(QStringLiteral("destinatario")).setAsInteger(destinatario);
    q.open();
    // a primeira linha de cada pessoa, como a leitura de uma pessoa só tomava
    for (q.first(); !q.eof(); q.next())
        m_aliquotasDosEstados.try_emplace(q.fieldByName("id_pessoa").asInteger(),
                                          q.fieldByName("po_aliq_icms").asDouble());
    m_aliquotasLidas = true;
}

double CalculoICMS::AliquotaEstado(int idPessoa)
{
    if (idPessoa == 0)
        return 0;
    // na substituição as duas vêm lidas juntas; fora dela, a desta pessoa é lida agora
    if (!m_aliquotasLidas) {
        leAliquotasDosEstados(idPessoa, idPessoa);
        m_aliquotasLidas = false;
    }
    const auto achada = m_aliquotasDosEstados.find(idPessoa);
    if (achada == m_aliquotasDosEstados.end()) {
        m_mensagens.erro(QStringLiteral("Estado de origem não cadastrado"));
        return 0;
    }
    return achada->second;
}

void CalculoICMS::CalculaICMSSubst()
{
    nVl_Base_Sub = nVl_ICMS_Sub = nBase_ICMSCalc = nBase_ICMS = Currency();
    OperacaoCorrente& nf = m_dm.operacao;
    const double produtos = nf.campo("VL_PRODUTOS").asDouble();
    const double frete = nf.campo("VL_FRETE").asDouble();
    const double despesas = nf.campo("VL_OUT_DESPESAS").asDouble();

    const int empresa = nf.campo("ID_EMPRESA").asInteger();
    leAliquotasDosEstados(empresa, nf.campo("ID_DESTINATARIO_REMETENTE").asInteger());
    // a alíquota do estado da empresa é a mesma para todos os itens: lida uma vez
    const Currency aliquotaDaEmpresa =
        m_itens.empty() ? nAliquotaICMS : Currency::fromDouble(AliquotaEstado(empresa));
    Currency icmsProprioST; // o ICMS próprio só dos itens substituídos
    for (const ItemCalculado& item : m_itens) {
        const double Q = item.quantidade;
        const double P = item.unitario;
        const double I = item.ipi.toDouble();
        const double R = nRedutorICMS.toDouble();
        nAliquotaICMS = aliquotaDaEmpresa;
        nBase_ICMS += Arredondar(Q * P * (1 - R / 100), 2);
        if (item.tributacao == 10) {
            icmsProprioST += item.icms;
            nBase_ICMSCalc += Arredondar((Q * P - I) * (1 - R / 100), 2);
            // Produtos zerados não dão parte: sem esta guarda a divisão daria infinito.
            nPercentual = produtos != 0 ? Arredondar(Q * P * 100 / produtos, 3) : Currency();
            nFreteSubst += Arredondar(frete * nPercentual.toDouble() / 100, 2);
            nDepesasSubst += Arredondar(despesas * nPercentual.toDouble() / 100, 2);
        }
    }
    // A margem (MVA) da substituição é a da regra geral, o seletor sem grupo. O fechamento não
    // imprime o cupom sem ela (FaltaRegraGeral); aqui ela só falta se sumiu depois do papel.
    sRetorno = RegraICMS(RegraICMSVigente::Geral, m_op.iTipoOPeracao, m_op.sEstado,
                         m_op.DataAberturaCupom);
    if (!sRetorno.isEmpty()) {
        qCWarning(lcCaixa).noquote() << "a substituição tributária da operação" << m_op.idNFComercio
                                     << "ficou sem cálculo: não há regra geral de ICMS (natureza"
                                     << m_op.iTipoOPeracao << ", estado" << m_op.sEstado << ")";
        m_mensagens.erro(sRetorno);
        return;
    }
    nAliquotaICMS =
        Currency::fromDouble(AliquotaEstado(nf.campo("ID_DESTINATARIO_REMETENTE").asInteger()));
    const Currency soma = nBase_ICMSCalc + nFreteSubst + nDepesasSubst;
    nValorAgreg = Currency::fromDouble(soma.toDouble() * nMVA.toDouble() / 100);
    nVl_Base_Sub = soma + nValorAgreg;
    nVl_ICMS_Sub = ICMSSubstituicao(nAliquotaICMS, nVl_Base_Sub, icmsProprioST);
    GravaNF();
}

QString CalculoICMS::FaltaRegraGeral(const Operacao& operacao)
{
    CarregaParametros(operacao.iNossaEmpresa, operacao.iTipoOPeracao);
    if (sEmpresaTributaICMS != u"S" || sOperacaoTributaICMS != u"S")
        return QString();
    // os produtos da operação e a regra geral numa leitura só, a mesma que o cálculo usa
    const std::map<int, RegraICMSVigente>& lidas =
        regras.daOperacao(m_dm, operacao.idNFComercio, operacao.iTipoOPeracao, operacao.sEstado,
                          operacao.DataAberturaCupom);
    QStringList substituidos;
    for (const auto& [produto, regra] : lidas)
        if (produto != RegraICMSVigente::Geral && regra.achada() && regra.temTributacao &&
            regra.tributacao == 10)
            substituidos << regra.cdProduto.trimmed();
    if (substituidos.isEmpty())
        return QString();
    const RegraICMSVigente geral = lidas.count(RegraICMSVigente::Geral)
                                       ? lidas.at(RegraICMSVigente::Geral)
                                       : RegraICMSVigente();
    if (geral.achada())
        return QString();
    qCWarning(lcCaixa).noquote()
        << "a operação" << operacao.idNFComercio << "tem substituição tributária (produtos"
        << substituidos.join(u", ") << ") e não há regra geral de ICMS (natureza"
        << operacao.iTipoOPeracao << ", estado" << operacao.sEstado << ", dia"
        << operacao.DataAberturaCupom.toString(QStringLiteral("dd/MM/yyyy")) << ")";
    return geral.aviso();
}

void CalculoICMS::CustoReal(Currency TotalVenda, Currency TotalProdutos)
{
    // Sem total não há parte de cada item: o custo real fica como a limpeza deixou.
    if (TotalVenda == Currency())
        return;
    for (const ItemCalculado& item : m_itens) {
        const double QP = item.quantidade * item.unitario;
        const Currency parte = Currency::fromDouble(QP / TotalVenda.toDouble());
        const Currency parteDesconto =
            Currency::fromDouble((TotalVenda - TotalProdutos).toDouble() * parte.toDouble());
        const Currency custo = Currency::fromDouble(QP) + item.ipi - item.icms + parteDesconto;
        m_escritas->acrescenta(QStringLiteral("UPDATE mov_nf_comercio_item SET vl_custo_real = %1 "
                                              "WHERE id_nf_comercio_item = %2")
                                   .arg(custo.toSql())
                                   .arg(item.id));
    }
}

void CalculoICMS::GravaNF()
{
    OperacaoCorrente& nf = m_dm.operacao;
    nf.edita();
    nf.campo("VL_BASE_ICMS_SUBST").setAsCurrency(nVl_Base_Sub);
    nf.campo("VL_ICMS_SUBST").setAsCurrency(nVl_ICMS_Sub);
    nf.campo("VL_BASE_ICMS").setAsCurrency(nBase_ICMS);
    nf.campo("VL_ICMS").setAsCurrency(nVl_ICMS);
    // vai ao banco com a conclusão de quem calcula, numa gravação só da operação
}
