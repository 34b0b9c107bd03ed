// A biblioteca do fabricante emulada: cada função C chama o motor na pasta de estado.
#include "BemaFI.h"

#include "Motor.h"
#include "PastaDaImpressora.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstring>
#include <dlfcn.h>

namespace
{

// A pasta desta biblioteca, para o estado padrão "ecf-estado" ao lado dela.
QString pastaDaBiblioteca()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&Bematech_FI_AbrePortaSerial), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QDir::currentPath();
}

#ifdef PDV_MEDIDAS
int chamadas = 0; // o caixa chama a biblioteca de uma linha só
#endif

// Toda função exportada passa por aqui.
ecf::Motor motor()
{
#ifdef PDV_MEDIDAS
    ++chamadas;
#endif
    return ecf::Motor(ecf::Motor::pastaPadrao(pastaDaBiblioteca()));
}

QString texto(const char* s)
{
    if (!s)
        return QString();
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid())
        return cp1252.decode(QByteArrayView(s, static_cast<qsizetype>(std::strlen(s))));
    return QString::fromLatin1(s);
}

void escreve(char* destino, const QString& valor, int largura)
{
    if (!destino)
        return;
    const QByteArray b = valor.left(largura).toLatin1();
    std::memcpy(destino, b.constData(), static_cast<size_t>(b.size()));
    destino[b.size()] = '\0';
}

void escreve(int* destino, int valor)
{
    if (destino)
        *destino = valor;
}

} // namespace

extern "C" {

int Bematech_FI_AbrePortaSerial(void)
{
    return motor().abrePortaSerial();
}

int Bematech_FI_FechaPortaSerial(void)
{
    return motor().fechaPortaSerial();
}

int Bematech_FI_AbreCupom(const char* cpfCnpj)
{
    return motor().abreCupom(texto(cpfCnpj));
}

int Bematech_FI_VendeItem(const char* codigo, const char* descricao, const char* aliquota,
                          const char* tipoQuantidade, const char* quantidade, int casasDecimais,
                          const char* valorUnitario, const char* tipoDesconto, const char* desconto)
{
    return motor().vendeItem(texto(codigo), texto(descricao), texto(aliquota),
                             texto(tipoQuantidade), texto(quantidade), casasDecimais,
                             texto(valorUnitario), texto(tipoDesconto), texto(desconto));
}

int Bematech_FI_FechaCupom(const char* formaPagamento, const char* acrescimoDesconto,
                           const char* tipoAcrescimoDesconto, const char* valorAcrescimoDesconto,
                           const char* valorPago, const char* mensagem)
{
    return motor().fechaCupom(texto(formaPagamento), texto(acrescimoDesconto),
                              texto(tipoAcrescimoDesconto), texto(valorAcrescimoDesconto),
                              texto(valorPago), texto(mensagem));
}

int Bematech_FI_CancelaCupom(void)
{
    return motor().cancelaCupom();
}

int Bematech_FI_NumeroCupom(char* cupom)
{
    QString v;
    const int r = motor().numeroCupom(v);
    escreve(cupom, v, 6);
    return r;
}

int Bematech_FI_NumeroLoja(char* loja)
{
    QString v;
    const int r = motor().numeroLoja(v);
    escreve(loja, v, 4);
    return r;
}

int Bematech_FI_NumeroCaixa(char* caixa)
{
    QString v;
    const int r = motor().numeroCaixa(v);
    escreve(caixa, v, 4);
    return r;
}

int Bematech_FI_NumeroSerie(char* serie)
{
    QString v;
    const int r = motor().numeroSerie(v);
    escreve(serie, v, 15);
    return r;
}

int Bematech_FI_DataHoraImpressora(char* data, char* hora)
{
    QString d, h;
    const int r = motor().dataHoraImpressora(d, h);
    escreve(data, d, 6);
    escreve(hora, h, 6);
    return r;
}

int Bematech_FI_RetornoAliquotas(char* aliquotas)
{
    QString v;
    const int r = motor().retornoAliquotas(v);
    escreve(aliquotas, v, 79);
    return r;
}

int Bematech_FI_FlagsFiscais(int* flags)
{
    int v = 0;
    const int r = motor().flagsFiscais(v);
    escreve(flags, v);
    return r;
}

int Bematech_FI_DataMovimento(char* data)
{
    QString v;
    const int r = motor().dataMovimento(v);
    escreve(data, v, 6);
    return r;
}

int Bematech_FI_VerificaEstadoImpressora(int* ack, int* st1, int* st2)
{
    int a = 0, s1 = 0, s2 = 0;
    const int r = motor().verificaEstadoImpressora(a, s1, s2);
    escreve(ack, a);
    escreve(st1, s1);
    escreve(st2, s2);
    return r;
}

int Bematech_FI_RetornoImpressora(int* ack, int* st1, int* st2)
{
    int a = 0, s1 = 0, s2 = 0;
    const int r = motor().retornoImpressora(a, s1, s2);
    escreve(ack, a);
    escreve(st1, s1);
    escreve(st2, s2);
    return r;
}

int Bematech_FI_LeituraX(void)
{
    return motor().leituraX();
}

int Bematech_FI_ReducaoZ(const char* data, const char* hora)
{
    return motor().reducaoZ(texto(data), texto(hora));
}

int Bematech_FI_RegistrosTipo60(void)
{
    return motor().registrosTipo60();
}

int Bematech_FI_GeraRegistrosCAT52MFD(const char* arquivo, const char* data)
{
    return motor().geraRegistrosCAT52MFD(texto(arquivo), texto(data));
}

int Bematech_FI_ProgramaAliquota(const char* aliquota, int vinculo)
{
    return motor().programaAliquota(texto(aliquota), vinculo);
}

int Bematech_FI_ProgramaHorarioVerao(void)
{
    return motor().programaHorarioVerao();
}

int Bematech_FI_ImprimeConfiguracoesImpressora(void)
{
    return motor().imprimeConfiguracoesImpressora();
}

#ifdef PDV_MEDIDAS
int Emulador_Chamadas(void)
{
    return chamadas;
}

void Emulador_Gravacoes(int* gravacoes, int* duraveis)
{
    const ecf::PastaDaImpressora::Contagem c =
        ecf::PastaDaImpressora::de(ecf::Motor::pastaPadrao(pastaDaBiblioteca())).contagem();
    escreve(gravacoes, c.gravacoes);
    escreve(duraveis, c.duraveis);
}
#endif

} // extern "C"
