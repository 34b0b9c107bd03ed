#pragma once

#include "CadastroDeCliente.h"
#include "ServicosCaixa.h"

#include <QDialog>
#include <array>

class ComboPesquisa;
class EnderecoNaTela;
class GrupoDeOpcoes;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;

// "Cadastro de Cliente": a ficha de crédito de um cliente novo (modo 1) ou do cliente escolhido
// no fechamento (modo 2), aberta pela tela "Fechar Operação" (F2 e F4). A ficha rola dentro da
// janela e se preenche só com o teclado, na ordem de uma ficha de crediário. F2 grava e começa
// outro cliente, F3 grava e relê, F6 desfaz o que foi digitado, Esc grava e fecha; uma gravação
// recusada deixa a janela aberta com o que foi digitado.
class TfrmCadastroClienteLista : public QDialog
{
    Q_OBJECT
public:
    enum Modo { Novo = 1, Existente = 2 };

    TfrmCadastroClienteLista(const ServicosCaixa& caixa, Modo modo, int idPessoa,
                             QWidget* pai = nullptr);
    ~TfrmCadastroClienteLista() override;

    void NovoCliente();
    void CarregaCliente();
    // Uma gravação recusada avisa o operador e termina com ParadaSilenciosa.
    void GravaCliente();
    void AtualizaCPF();
    void mskCPFExit();
    void mskNomeExit();

    Modo modo() const { return m_modo; }
    int idPessoa() const { return m_idPessoa; }
    // O CPF/CNPJ que a janela entrega ao fechamento ao sair (11 ou 14 caracteres), ou vazio.
    QString documentoParaOFechamento() const;

    QScrollArea* rolagem;
    // ---- dados pessoais
    QLineEdit* mskCPF;
    QLineEdit* mskNome;
    QLineEdit* mskCodigo;
    QLineEdit* mskRG;
    GrupoDeOpcoes* rgSexo;
    QLineEdit* dtCadastro;
    QLineEdit* mskNaturalidade;
    QLineEdit* msknmPai;
    QLineEdit* mskNmMae;
    ComboPesquisa* lkEstadoCivil;
    QLineEdit* dtNascimento;
    QLineEdit* mskFoneCelular;
    QLineEdit* mskEmail;
    // ---- endereço residencial
    EnderecoNaTela* residencial;
    QPlainTextEdit* MmnmReferencia;
    QLineEdit* mskEndResQt_tempo_reside;
    GrupoDeOpcoes* RgTipoImovel;
    QLineEdit* mskFoneResidencial;
    // ---- dados comerciais
    QLineEdit* mskNmEmpresa;
    QLineEdit* msknmDepartamento;
    QLineEdit* mskdsCargo;
    QLineEdit* CurVl_Salario;
    QLineEdit* mskQt_tempo_empresa;
    EnderecoNaTela* comercial;
    QLineEdit* mskFoneComercial;
    // ---- cônjuge
    QLineEdit* msknmConjuge;
    GrupoDeOpcoes* RgSexoConjuge;
    QLineEdit* dtNascimentoConjuge;
    QLineEdit* mskNmEmpresaConjuge;
    QLineEdit* mskCargoConjuge;
    QLineEdit* CurVl_salario_conjuge;
    QLineEdit* mskQt_tempo_empresa_conjuge;
    EnderecoNaTela* comercialConjuge;
    QLineEdit* mskFoneConjuge;
    // ---- referências: nome, fone e data de confirmação de cada linha
    std::array<QLineEdit*, 3> mskNmLoja, mskFoneLoja, dtConfirmacaoLoja;
    std::array<QLineEdit*, 3> mskNmPessoaContato, mskFonePessoaContato, dtPessoaContato;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* e) override;
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void montaTela();
    QWidget* dadosPessoais(QWidget* pai);
    QWidget* enderecoResidencial(QWidget* pai);
    QWidget* dadosComerciais(QWidget* pai);
    QWidget* dadosConjuge(QWidget* pai);
    QWidget* referencias(QWidget* pai, const QString& titulo, const char* nome, const char* fone,
                         const char* data, std::array<QLineEdit*, 3>& nomes,
                         std::array<QLineEdit*, 3>& fones, std::array<QLineEdit*, 3>& datas);
    void mostra(const FichaDoCliente& f);
    FichaDoCliente lida() const;
    // Esc e o botão de fechar: o CPF, a ficha gravada e só então a janela fecha.
    void saiGravando();

    ServicosCaixa m_caixa;
    CadastroDeCliente m_cadastro;
    Modo m_modo;
    int m_idPessoa;
    // Os ID_CONTATO_PESSOA das referências carregadas (Idloja1..3, Idpessoa1..3); 0: nenhuma.
    std::array<int, 3> m_idsLojas{};
    std::array<int, 3> m_idsPessoas{};
    QString m_codigo;
    bool m_conferindo = false; // um aviso aberto tira o foco do campo: nada de conferir de novo
    bool m_saindo = false;
};
