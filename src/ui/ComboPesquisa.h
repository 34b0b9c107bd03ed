#pragma once

#include <QComboBox>

namespace fb
{
class Query;
}

// Caixa de lista ligada a uma consulta: mostra um campo, guarda a chave de outro. Com um texto
// de vazio ("<NENHUMA>"), o primeiro item é a escolha de nenhum, de chave 0.
class ComboPesquisa : public QComboBox
{
    Q_OBJECT
public:
    explicit ComboPesquisa(QWidget* pai = nullptr) : QComboBox(pai) {}

    void defineVazio(const QString& texto) { m_vazio = texto; }
    // Relê os itens da consulta (aberta aqui se estiver fechada), mantendo a chave escolhida.
    void carrega(fb::Query& consulta, const QString& campoChave, const QString& campoTexto);
    // Chave do item escolhido; 0 quando nenhum.
    int chave() const;
    bool temEscolha() const { return currentIndex() >= 0 && !ehVazio(); }
    // Escolhe o item da chave; sem item com essa chave, fica sem escolha.
    void defineChave(int chave);

private:
    bool ehVazio() const { return !m_vazio.isEmpty() && currentIndex() == 0; }
    QString m_vazio;
};
