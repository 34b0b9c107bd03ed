#pragma once

#include "ServicosCaixa.h"

#include <QString>
#include <QStringList>
#include <vector>

class QLabel;
class QWidget;

// As entradas do modelo 65 no "Outras Funções", nas teclas que no ECF fazem o mesmo papel: 5
// cancela a última NFC-e (como o 5 cancela o último cupom; com a justificativa de 15 a 255
// caracteres), 4 mostra a situação do serviço da SEFAZ com a fila da contingência e as notas
// rejeitadas depois de impressas, 0 inutiliza os números marcados. O 7 e o 8 (reimprimir o
// último DANFE, a fila) são do próprio menu.
namespace OutrasFuncoesNFCe
{

// Os rótulos das entradas, filhos do menu, na ordem em que aparecem.
std::vector<QLabel*> Rotulos(QWidget* menu);
// A tecla solta no menu; falso quando ela não é de uma entrada da NFC-e. `situacao` é a linha
// de situação do menu, que diz o que a função fez.
bool Tecla(const ServicosCaixa& caixa, int tecla, QLabel* situacao);

// Cada entrada, pelo caminho da NFC-e.
void CancelaUltima(const ServicosCaixa& caixa, QLabel* situacao);
void MostraSituacao(const ServicosCaixa& caixa);
void InutilizaPendentes(const ServicosCaixa& caixa, QLabel* situacao);

// O texto da situação: o serviço, a fila e a lista das rejeitadas com o motivo.
QString TextoDaSituacao(bool servicoNoAr, const QString& servico, int naFila,
                        const QStringList& rejeitadas);

} // namespace OutrasFuncoesNFCe
