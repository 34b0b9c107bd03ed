#pragma once

#include "ConfiguracaoNFCe.h"
#include "LojaNFCe.h"
#include "NotaDaVenda.h"
#include "ServicosCaixa.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <memory>

// O caminho da NFC-e (modelo 65) dentro do fechamento da venda, no lugar do cupom do ECF:
// reserva o número no banco próprio antes de tudo, escreve e assina a nota da venda gravada,
// guarda o XML e o põe na fila da contingência, exporta a cópia para a retaguarda, grava as
// colunas da NF-e na operação, imprime o DANFE e, na abertura do caixa, termina o que uma queda
// deixou no meio. Toda nota sai em contingência off-line (tpEmis 9) até o caixa transmitir.
//
// Vida útil: a de um fechamento ou de uma abertura; os serviços do caixa vivem mais. O banco
// próprio é aberto no primeiro uso e fechado com este objeto.
class CaminhoNFCe
{
public:
    explicit CaminhoNFCe(const ServicosCaixa& caixa);
    ~CaminhoNFCe();

    int serie() const { return m_configuracao.serie; }

    // Antes do número: o certificado abre, o CSC e o município estão no INI, a empresa tem CNPJ
    // e endereço. Avisa o operador e para (ParadaSilenciosa) quando falta algo.
    void confereAntesDaNota();
    // O número da operação (o que ela já tinha, ou o próximo), gravado no banco próprio e
    // depois na operação (NR_NOTA_FISCAL, DS_SERIE_NF), no buffer e no banco.
    int reservaNumero(int operacao, const QDate& diaDosTributos);
    // Depois de a venda estar gravada: o ICMS da operação, a nota assinada e guardada, a cópia
    // exportada, as colunas da NF-e e o DANFE. Uma nota que não pôde ser escrita avisa o operador
    // e para (ParadaSilenciosa) com a venda na tela e o número reservado para ela; depois da
    // assinatura, nada mais para o fechamento (o que falhar é avisado e fica no log).
    void emite(const VendaParaNota& venda);
    // A venda foi concluída no banco da loja.
    void concluida(int operacao);

    // O que a abertura do caixa pede ao fechamento: concluir a venda (o mesmo passo do ECF) e
    // cancelar a que parou antes da nota.
    struct Passos {
        std::function<void(int operacao, const QDate& diaDosTributos)> conclui;
        std::function<void(int operacao)> cancelaVenda;
    };
    // Termina as NFC-e que ficaram no meio (PlanejaNFCe), avisando o operador de cada uma.
    void recupera(const Passos& passos, int operacaoDaTela);

    // F9: o DANFE da última nota, de novo; e a fila da contingência em texto.
    void reimprimeUltimoDanfe();
    QStringList textoDaFila();

private:
    LojaNFCe& loja();
    void imprime(const DocumentoGuardado& documento);
    void enviaDanfe(const QByteArray& xml, const QString& chave);
    void exporta(const QString& chave, const QByteArray& xml, const QDate& dia);
    // A cópia para a retaguarda; uma falha é avisada e fica no log (a nota já existe).
    void exportaAvisando(const QString& chave, const QByteArray& xml, const QDate& dia);
    void gravaColunas(int operacao, const QString& chave);
    int situacaoNoBanco(int operacao);
    QString caminhoIniLocal() const;

    ServicosCaixa m_caixa;
    ConfiguracaoNFCe m_configuracao;
    std::unique_ptr<LojaNFCe> m_loja;
    int m_numero = 0; // o reservado neste fechamento
};

// A versão do emissor que vai no verProc e em NO_VERSAO_EMISSOR_NFE.
QString VersaoDoEmissor();
