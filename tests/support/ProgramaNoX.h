#pragma once

// O programa de verdade (o executável tarmelipdv) num servidor X próprio (Xvfb), dirigido por
// teclas de verdade (xdotool), para as jornadas que matam o processo no meio.
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

namespace teste
{

class ServidorX
{
public:
    // tela: "LARGURAxALTURAxPROFUNDIDADE" do Xvfb
    explicit ServidorX(const QString& tela = QStringLiteral("1280x1024x24"));
    ~ServidorX();
    ServidorX(const ServidorX&) = delete;
    ServidorX& operator=(const ServidorX&) = delete;

    const QString& display() const { return m_display; }

    // A primeira janela cujo título casa com a expressão, esperada até o prazo; vazio se não veio.
    QString esperaJanela(const QString& titulo, int prazoMs = 20000) const;
    // As janelas visíveis, "id título" por linha (para as mensagens de falha).
    QString janelas() const;
    // Onde a janela está na tela (xdotool getwindowgeometry); vazio se ela não existe.
    QRect geometria(const QString& janela) const;
    // A tela inteira como está agora (import do ImageMagick); nula se a captura falhou.
    QImage captura() const;
    // Espera a janela sumir (fechada ou escondida); falso se ela ficou até o prazo.
    bool esperaSumir(const QString& janela, int prazoMs = 3000) const;
    // Foca a janela e manda as teclas (nomes do xdotool: "Return", "F11"...) ou o texto.
    void foca(const QString& janela) const;
    void digita(const QString& texto) const;
    void tecla(const QString& nome) const;
    // O servidor X some (desligado por baixo do programa).
    void derruba();

private:
    QString xdotool(const QStringList& argumentos) const;

    QProcess m_xvfb;
    QString m_display;
};

// Uma execução do executável, com o ambiente dado e o DISPLAY do servidor.
class ExecucaoDoPrograma
{
public:
    ExecucaoDoPrograma(const QString& executavel, const ServidorX& x, const QStringList& ambiente);
    ~ExecucaoDoPrograma();
    // A tela de abertura, o usuário e a senha, Enter; devolve a janela da tela de venda. Sem
    // focar, as teclas vão para onde o próprio programa pôs o foco (um X sem gerenciador de
    // janelas não põe em lugar nenhum).
    enum class Foco { Focando, SemFocar };
    QString entra(const QString& usuario, const QString& senha, Foco foco = Foco::Focando);
    void mataComSigkill();
    void mandaSinal(int sinal);
    bool terminou(int prazoMs);
    // Saída normal (não por sinal) e o código dela.
    bool saiuNormalmente() const;
    int codigoDeSaida() const;

private:
    QProcess m_processo;
    const ServidorX& m_x;
};

} // namespace teste
