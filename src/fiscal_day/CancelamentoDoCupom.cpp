#include "CancelamentoDoCupom.h"

#include "ACBrECF.h"
#include "ArquivoDeLog.h"
#include "BibliotecaBematech.h"
#include "EstadoVenda.h"
#include "IniLocal.h"
#include "Mensagens.h"
#include "OperacaoDaVenda.h"
#include "ParadaSilenciosa.h"
#include "ProtocoloImpressora.h"

#include <exception>

const QString CancelamentoDoCupom::MensagemVendaEmCurso = QStringLiteral(
    "Existe uma operação aberta!\rPara cancelar o cupom fiscal é necessário cancelar a "
    "operação atual.");

CancelamentoDoCupom::CancelamentoDoCupom(const ServicosCaixa& caixa) : m_caixa(caixa) {}

void CancelamentoDoCupom::Cancela()
{
    EstadoVenda& venda = m_caixa.venda;
    if (venda.CupomInternoAberto || venda.idNFComercio > 0) {
        m_caixa.mensagens.aviso(MensagemVendaEmCurso);
        throw ParadaSilenciosa();
    }
    // A operação do último cupom que começou nesta execução; 0 antes do primeiro (nada a
    // cancelar no banco, e a impressora cancela mesmo assim o seu último cupom).
    std::exception_ptr falhaDoBanco;
    venda.idNFComercio = venda.idNFComercioUltimoCupomFiscal;
    if (venda.idNFComercio > 0) {
        try {
            CancelaOperacaoNoBanco(m_caixa);
            qCInfo(lcCaixa) << "cupom cancelado: operação" << venda.idNFComercio
                            << "cancelada no banco";
        } catch (...) {
            falhaDoBanco = std::current_exception();
        }
    }
    venda.idNFComercio = 0;
    if (m_caixa.configuracoes.iModeloImpressora == 88) {
        SelecionaModeloImpressoraACBr(m_caixa.componente, 88);
        m_caixa.componente.CancelaCupom();
    } else {
        ProtocoloImpressora& protocolo = m_caixa.protocolo;
        protocolo.chama([&] { return protocolo.biblioteca().CancelaCupom(); },
                        ProtocoloImpressora::Espera::SemJanela);
    }
    if (falhaDoBanco)
        std::rethrow_exception(falhaDoBanco);
}
