#pragma once

// As funções da biblioteca do fabricante que a impressora emulada exporta (interface C). Cada
// uma devolve 1 quando feita e 0 ou negativo na falha. Textos de entrada em Windows-1252,
// terminados em zero. Nas saídas, quem chama passa um buffer com pelo menos a largura indicada
// mais o zero final; a função escreve o valor (no máximo essa largura) e o zero.

#ifdef __cplusplus
extern "C" {
#endif

#define ECF_EXPORTA __attribute__((visibility("default")))

ECF_EXPORTA int Bematech_FI_AbrePortaSerial(void);
ECF_EXPORTA int Bematech_FI_FechaPortaSerial(void);
ECF_EXPORTA int Bematech_FI_AbreCupom(const char* cpfCnpj);
ECF_EXPORTA int Bematech_FI_VendeItem(const char* codigo, const char* descricao,
                                      const char* aliquota, const char* tipoQuantidade,
                                      const char* quantidade, int casasDecimais,
                                      const char* valorUnitario, const char* tipoDesconto,
                                      const char* desconto);
ECF_EXPORTA int Bematech_FI_FechaCupom(const char* formaPagamento, const char* acrescimoDesconto,
                                       const char* tipoAcrescimoDesconto,
                                       const char* valorAcrescimoDesconto, const char* valorPago,
                                       const char* mensagem);
ECF_EXPORTA int Bematech_FI_CancelaCupom(void);
ECF_EXPORTA int Bematech_FI_NumeroCupom(char* cupom);                   // 6
ECF_EXPORTA int Bematech_FI_NumeroLoja(char* loja);                     // 4
ECF_EXPORTA int Bematech_FI_NumeroCaixa(char* caixa);                   // 4
ECF_EXPORTA int Bematech_FI_NumeroSerie(char* serie);                   // 15
ECF_EXPORTA int Bematech_FI_DataHoraImpressora(char* data, char* hora); // 6 e 6
ECF_EXPORTA int Bematech_FI_RetornoAliquotas(char* aliquotas);          // 79
ECF_EXPORTA int Bematech_FI_FlagsFiscais(int* flags);
ECF_EXPORTA int Bematech_FI_DataMovimento(char* data);
ECF_EXPORTA int Bematech_FI_VerificaEstadoImpressora(int* ack, int* st1, int* st2);
ECF_EXPORTA int Bematech_FI_RetornoImpressora(int* ack, int* st1, int* st2);
ECF_EXPORTA int Bematech_FI_LeituraX(void);
ECF_EXPORTA int Bematech_FI_ReducaoZ(const char* data, const char* hora);
ECF_EXPORTA int Bematech_FI_RegistrosTipo60(void);
ECF_EXPORTA int Bematech_FI_GeraRegistrosCAT52MFD(const char* arquivo, const char* data);
ECF_EXPORTA int Bematech_FI_ProgramaAliquota(const char* aliquota, int vinculo);
ECF_EXPORTA int Bematech_FI_ProgramaHorarioVerao(void);
ECF_EXPORTA int Bematech_FI_ImprimeConfiguracoesImpressora(void);

// Só na compilação das medidas: quantas funções da biblioteca o processo chamou até aqui.
#ifdef PDV_MEDIDAS
ECF_EXPORTA int Emulador_Chamadas(void);
// As gravações do estado da pasta atual feitas pelo processo, e quantas esperaram o disco (fsync).
ECF_EXPORTA void Emulador_Gravacoes(int* gravacoes, int* duraveis);
#endif

#ifdef __cplusplus
}
#endif
