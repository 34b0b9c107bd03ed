#pragma once

// Um segundo caixa sem telas no mesmo banco do teste (outra conexão, como outro terminal da
// loja): registra itens pelo caminho de verdade e deixa a venda aberta, ou mexe na mesma
// operação que o caixa do teste. Sem impressora: só o banco importa aqui.
#include "BancoTeste.h"
#include "Caixa.h"
#include "ConfiguracoesDoCaixa.h"
#include "DadosDemo.h"
#include "FimDaAplicacao.h"
#include "JanelasGravadas.h"
#include "Mensagens.h"
#include "MomentoTeste.h"
#include "ParadaSilenciosa.h"
#include "RegistroDeItem.h"
#include "Relogio.h"
#include "TelaGravada.h"

#include <QDir>
#include <QTemporaryDir>

namespace teste
{

class OutroCaixa
{
public:
    // natureza: a do caixa (a da operação que ele abre no primeiro item).
    OutroCaixa(const QString& banco, int natureza, const QString& usuario = Usuario,
               const QString& senha = Senha)
    {
        caixa.conexao.IBD_Teste.connect(banco, usuario, senha);
        caixa.sessao.codusuario = 1;
        caixa.ligaImpressora(nullptr, QStringLiteral("sem impressora neste caixa"), m_pasta.path());
        caixa.configuracoes = ConfiguracoesDemo();
        caixa.configuracoes.iTipoOPeracao = natureza;
        caixa.configuracoes.iModeloImpressora = 0;
        LeMascarasDaVenda(caixa.servicos());
        caixa.venda.iNaturezaOperacao = 1;
    }

    // Enter com o código; falso quando o caminho parou.
    bool registra(const QString& codigo)
    {
        try {
            RegistroDeItem(caixa.servicos(), tela).RegistraItem(codigo);
        } catch (const ParadaSilenciosa&) {
            return false;
        }
        return true;
    }
    int operacao() const { return caixa.venda.idNFComercio; }

    MensagensGravadas mensagens;
    JanelasGravadas janelas;
    FimDaAplicacao fim;
    RelogioFixo relogio{Agora()};
    TelaGravada tela;

private:
    QTemporaryDir m_pasta;

public:
    Caixa caixa{QDir(m_pasta.path()).filePath("tarmelipdv"), mensagens, janelas, fim, relogio};
};

} // namespace teste
