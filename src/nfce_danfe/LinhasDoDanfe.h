#pragma once

#include "DocumentoDoDanfe.h"

#include <QString>
#include <vector>

// As 48 colunas da bobina de 80 mm na fonte normal das impressoras térmicas.
inline constexpr int ColunasDoDanfe = 48;

enum class AlinhamentoDoDanfe { Esquerda, Centro, Direita };

// Uma linha do DANFE como as duas saídas (ESC/POS e PDF) a desenham: um texto de no máximo
// ColunasDoDanfe caracteres, ou, quando qrCode não está vazio, o QR Code com esse conteúdo.
struct LinhaDoDanfe {
    QString texto;
    AlinhamentoDoDanfe alinhamento = AlinhamentoDoDanfe::Esquerda;
    bool negrito = false;
    bool condensado = false;
    QString qrCode;

    bool ehQrCode() const { return !qrCode.isEmpty(); }
};

// Qual via se imprime: a única, ou uma das duas da contingência quando a loja guarda a sua.
enum class ViaDoDanfe { Unica, Consumidor, Estabelecimento };

// O DANFE NFC-e completo (com o detalhe dos itens), na ordem das divisões do leiaute: emitente,
// título, itens, totais e pagamento, consulta pela chave, consumidor, identificação e protocolo
// (ou a contingência), QR Code, tributos e mensagens, e o aviso de homologação.
std::vector<LinhaDoDanfe> LinhasDoDanfe(const DocumentoDoDanfe& d,
                                        ViaDoDanfe via = ViaDoDanfe::Unica);

// Quantas vias imprimir. O leiaute atual pede uma só, também na contingência off-line; a segunda
// (a do estabelecimento) é da regra antiga e de UFs que ainda a pedem: a loja escolhe, e ela só
// vale para a nota emitida em contingência e ainda sem autorização.
int ViasDoDanfe(const DocumentoDoDanfe& d, bool viaDoEstabelecimentoNaContingencia);

// As linhas de cada via, na ordem de impressão (consumidor primeiro).
std::vector<std::vector<LinhaDoDanfe>>
ViasComAsLinhasDoDanfe(const DocumentoDoDanfe& d, bool viaDoEstabelecimentoNaContingencia);
