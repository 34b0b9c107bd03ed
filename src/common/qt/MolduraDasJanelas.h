#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

// Onde e como aparece cada janela do caixa. Com um gerenciador de janelas, a tela de venda abre
// maximizada e ele desenha as molduras e os títulos. Num servidor X sem gerenciador (o terminal
// do caixa) ninguém desenha nada nem posiciona nada: a tela de venda ocupa a tela inteira e cada
// diálogo ganha do próprio programa uma borda e uma barra com o seu título, para não se confundir
// com a tela que está embaixo. Com ou sem gerenciador, cada diálogo aparece centrado sobre a tela
// de venda, acima da faixa que ela protege (o aviso de papel da impressora nunca fica coberto).
//
// Vida útil: uma por programa, instalada na QApplication (installEventFilter) antes da primeira
// janela e removida antes de morrer; a janela principal pode morrer antes dela.
class MolduraDasJanelas : public QObject
{
    Q_OBJECT
public:
    enum class Gerenciador { Presente, Ausente };

    explicit MolduraDasJanelas(Gerenciador gerenciador, QObject* pai = nullptr);

    // Pergunta ao servidor X se um gerenciador de janelas declarado (_NET_SUPPORTING_WM_CHECK na
    // janela raiz, confirmado pela janela que ele aponta) está rodando. Escolhido em vez de olhar
    // se a primeira janela ganha moldura: a resposta vem antes de qualquer janela aparecer e não
    // depende de quanto o gerenciador demora a emoldurá-la. Fora do X há sempre um gerenciador.
    static Gerenciador DetectaGerenciador();
    Gerenciador gerenciador() const { return m_gerenciador; }

    // A janela principal: maximizada com gerenciador; sem ele, do tamanho da tela.
    void mostraPrincipal(QWidget* janela);
    // A parte da janela principal que nenhum diálogo deve cobrir (da borda de cima dela até o fim
    // da janela fica livre).
    static void ProtegeFaixa(QWidget* faixa);
    // Onde os diálogos são centrados, em coordenadas da tela: a janela principal sem as faixas
    // protegidas (a tela disponível quando ela não está à vista).
    QRect areaDosDialogos() const;

    // A barra do título desenhada pelo programa (0 quando a janela não foi emoldurada aqui).
    static int AlturaDoTitulo(const QWidget* janela);
    static constexpr int Borda = 3;

protected:
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    bool cuidaDe(const QWidget* janela) const;
    void emoldura(QWidget* janela);
    void centra(QWidget* janela);

    Gerenciador m_gerenciador;
    QPointer<QWidget> m_principal;
};
