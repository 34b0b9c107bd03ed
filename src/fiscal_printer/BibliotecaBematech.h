#pragma once

#include <QLibrary>
#include <QString>
#include <stdexcept>

// A biblioteca do fabricante (BEMAFI32 no Windows), carregada em tempo de execução do caminho do
// INI local: a impressora emulada do projeto (libecfemulador.so) ou a biblioteca de verdade para
// Linux. As funções são resolvidas pelo nome, com as listas de argumentos que o caixa usa.
// Textos vão em Windows-1252; as saídas chegam em buffers preenchidos com espaços até a
// largura de cada função (mais o zero final) e voltam aparadas.
//
// Vida útil: a biblioteca fica carregada enquanto o objeto existir.
class BibliotecaBematech
{
public:
    class ErroCarga : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // Lança ErroCarga com o motivo quando o arquivo não carrega ou falta uma função.
    explicit BibliotecaBematech(const QString& caminho);
    const QString& caminho() const { return m_caminho; }

    int AbrePortaSerial();
    int FechaPortaSerial();
    int AbreCupom(const QString& cpfCnpj);
    int VendeItem(const QString& codigo, const QString& descricao, const QString& aliquota,
                  const QString& tipoQuantidade, const QString& quantidade, int casasDecimais,
                  const QString& valorUnitario, const QString& tipoDesconto,
                  const QString& desconto);
    int FechaCupom(const QString& formaPagamento, const QString& acrescimoDesconto,
                   const QString& tipoAcrescimoDesconto, const QString& valorAcrescimoDesconto,
                   const QString& valorPago, const QString& mensagem);
    int CancelaCupom();
    int NumeroCupom(QString& cupom);
    int NumeroLoja(QString& loja);
    int NumeroCaixa(QString& caixa);
    int NumeroSerie(QString& serie);
    int DataHoraImpressora(QString& data, QString& hora);
    int RetornoAliquotas(QString& aliquotas);
    int FlagsFiscais(int& flags);
    // O dia do movimento aberto ("ddmmyy"; zeros sem movimento). Uma biblioteca sem a função
    // devolve 0 e deixa o texto vazio: a conferência da redução Z pendente fica para a
    // impressora, que recusa o cupom.
    int DataMovimento(QString& data);
    bool temDataMovimento() const { return m_dataMovimento != nullptr; }
    int VerificaEstadoImpressora(int& ack, int& st1, int& st2);
    int RetornoImpressora(int& ack, int& st1, int& st2);
    int LeituraX();
    int ReducaoZ(const QString& data, const QString& hora);
    int RegistrosTipo60();
    int GeraRegistrosCAT52MFD(const QString& arquivo, const QString& data);
    int ProgramaAliquota(const QString& aliquota, int vinculo);
    int ProgramaHorarioVerao();
    int ImprimeConfiguracoesImpressora();

private:
    using Sem = int (*)();
    using Texto = int (*)(const char*);
    using DoisTextos = int (*)(const char*, const char*);
    using Saida = int (*)(char*);
    using DuasSaidas = int (*)(char*, char*);
    using Inteiro = int (*)(int*);
    using Bytes = int (*)(int*, int*, int*);
    using Venda = int (*)(const char*, const char*, const char*, const char*, const char*, int,
                          const char*, const char*, const char*);
    using Fecha = int (*)(const char*, const char*, const char*, const char*, const char*,
                          const char*);
    using Aliquota = int (*)(const char*, int);

    template <typename F> F resolve(const char* nome);
    int saida(Saida f, int largura, QString& valor);

    QString m_caminho;
    QLibrary m_biblioteca;
    Sem m_abrePorta, m_fechaPorta, m_cancelaCupom, m_leituraX, m_tipo60, m_horarioVerao,
        m_configuracoes;
    Texto m_abreCupom;
    DoisTextos m_reducaoZ, m_cat52;
    Saida m_numeroCupom, m_numeroLoja, m_numeroCaixa, m_numeroSerie, m_aliquotas;
    Saida m_dataMovimento = nullptr;
    DuasSaidas m_dataHora;
    Inteiro m_flags;
    Bytes m_verificaEstado, m_retorno;
    Venda m_vendeItem;
    Fecha m_fechaCupom;
    Aliquota m_programaAliquota;
};
