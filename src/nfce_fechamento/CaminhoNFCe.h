#pragma once

#include "ClienteNFCe.h"
#include "ConfiguracaoNFCe.h"
#include "EmissaoNFCe.h"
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
// deixou no meio. A nota sai normal (tpEmis 1) e espera a autorização o tempo do INI; sem
// resposta nesse tempo, a mesma venda sai em contingência off-line (tpEmis 9, mesmo número,
// outra chave) e vai para a fila que o TransmissorDaFila manda depois.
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

    // F9: cancela a última NFC-e autorizada pelo evento 110111, dentro do prazo do INI, com a
    // justificativa (15 a 255 caracteres); grava o evento no banco próprio e nas colunas da
    // operação e cancela a venda pelo cancelamento de sempre (CancelaOperacao, com `motivo` em
    // ID_MOTIVO_CANCEL_NFE). Falso, com a mensagem ao operador, quando não cancelou.
    bool cancelaUltima(const QString& justificativa, int motivo);
    // A última NFC-e emitida, se ela ainda pode ser cancelada pelo caixa (autorizada e dentro do
    // prazo); senão, a mensagem ao operador e nada. Para a tela perguntar a justificativa só
    // quando há o que cancelar.
    std::optional<DocumentoGuardado> ultimaCancelavel();
    // F9 e a virada do dia: inutiliza na SEFAZ os números marcados para a inutilização, em
    // faixas de números seguidos; devolve quantas faixas foram inutilizadas.
    int inutilizaNumeros(const QString& justificativa);
    // F9: o status do serviço (consultado agora) e o tamanho da fila.
    struct Situacao {
        bool servicoNoAr = false;
        QString servico; // o cStat e o xMotivo, ou por que não houve resposta
        int naFila = 0;
        int rejeitadas = 0;
    };
    Situacao situacao();
    // F9: as notas impressas em contingência que a SEFAZ rejeitou depois, com o motivo.
    QStringList rejeitadasDaFila();

private:
    struct Tentativa {
        bool autorizada = false;
        QString chave; // a emissão normal sem resposta que pode ter chegado
        QByteArray xml;
    };
    LojaNFCe& loja();
    std::unique_ptr<ClienteNFCe> cliente(const CertificadoA1& a1, QString& motivo);
    std::unique_ptr<ClienteNFCe> clienteDoCertificado(QString& motivo);
    [[noreturn]] void naoEmitida(int operacao, const QString& motivo);
    NFCeEmitida assina(NotaConsumidor& nota, const CertificadoA1& a1, int operacao);
    Tentativa emiteNormal(ClienteNFCe& cliente, NotaConsumidor nota, const CertificadoA1& a1,
                          int operacao);
    // A abertura diante de um documento "enviando": falso quando a SEFAZ não respondeu.
    bool resolveEnvio(DocumentoGuardado& documento);
    void imprime(const DocumentoGuardado& documento);
    void enviaDanfe(const QByteArray& xml, const QString& chave);
    // A cópia para a retaguarda, na emissão e de novo na abertura (a queda pode ter vindo antes
    // dela): o nfeProc quando autorizada, senão o documento assinado. Uma falha é avisada e fica
    // no log (a nota já existe).
    void publica(const DocumentoGuardado& documento);
    void gravaColunas(int operacao, const DocumentoGuardado& documento);
    int situacaoNoBanco(int operacao);
    QString caminhoIniLocal() const;

    ServicosCaixa m_caixa;
    ConfiguracaoNFCe m_configuracao;
    std::unique_ptr<LojaNFCe> m_loja;
    int m_numero = 0; // o reservado neste fechamento
};

// A versão do emissor que vai no verProc e em NO_VERSAO_EMISSOR_NFE.
QString VersaoDoEmissor();
