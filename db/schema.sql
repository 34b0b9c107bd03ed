-- Esquema do banco da retaguarda (Tarmeli Empresa) como o PDV o usa: cada tabela e coluna que
-- o caixa lê ou escreve, inclusive todas as colunas dos inserts largos do módulo de dados.
-- Tipos pelos prefixos do esquema: ID_ inteiro; CD_/NM_/DS_ varchar; VL_ numeric(18,2) (preços
-- unitários e custos numeric(18,4)); PO_ numeric(9,2) ou (4,2); QT_ numeric(9,3) para
-- mercadoria e inteiro para contagens e dias; DT_ date; DH_ timestamp; HR_ time; ST_/CT_/TP_
-- char(1); SG_ char(2); TX_/TXT_ blob de texto.
--
-- O banco é criado com o conjunto de caracteres padrão WIN1252 (Database::create). O arquivo
-- roda no isql-fb também ("set term" muda o terminador dos corpos PSQL).
-- As colunas VERSAO_ERP e SCRIPT_RODADO de TAB_PARAMETRO não estão aqui de propósito: quem as
-- acrescenta é o passo de versão do banco do próprio PDV, quando faltam.

-- ======================================================================
-- Pessoas e usuários
-- ======================================================================

create table SIS_USUARIO (
    ID_USUARIO                       integer not null,
    ID_GR_USUARIO                    integer,
    NM_ACESSO                        varchar(20),
    NM_USUARIO                       varchar(50),
    DS_SENHA                         varchar(20),
    ST_COMERCIAL                     char(1),
    ST_OPERACIONAL                   char(1),
    ST_COMPRA                        char(1),
    ST_ADMINISTRATIVO                char(1),
    ST_FINANCEIRO                    char(1),
    constraint PK_SIS_USUARIO primary key (ID_USUARIO)
);

create table CAD_PESSOA (
    ID_PESSOA                        integer not null,
    CD_PESSOA                        varchar(15) not null,
    NM_PESSOA                        varchar(50) not null,
    NM_PESQUISA                      varchar(40) not null,
    NM_PESSOA_SINTEGRA               varchar(28),
    TP_PESSOA                        char(1),
    NO_CNPJ_CPF                      varchar(14),
    NO_IE_RG                         varchar(18),
    DT_CADASTRO                      date,
    DS_NATURALIDADE                  varchar(30),
    NM_PAI                           varchar(50),
    NM_MAE                           varchar(50),
    ID_ESTADO_CIVIL                  integer,
    CT_CLIENTE                       char(1),
    CT_EMPRESA                       char(1),
    CT_REPRESENT                     char(1),
    CT_FORNECEDOR                    char(1),
    CT_FABRICA                       char(1),
    CT_TRANSPORT                     char(1),
    CT_FUNCIONARIO                   char(1),
    CT_OUTROS                        char(1),
    CT_OUTROS_2                      char(1),
    CT_OUTROS_3                      char(1),
    CT_OUTROS_4                      char(1),
    CT_OUTROS_5                      char(1),
    CT_OUTROS_6                      char(1),
    CT_OUTROS_7                      char(1),
    CT_OUTROS_8                      char(1),
    CT_OUTROS_9                      char(1),
    CT_CATEGORIA                     char(1),
    CT_TRIBUTACAO_ICMS               char(1),
    CT_TRIBUTACAO_IPI                char(1),
    CT_CONTRIBUINTE_ICMS             char(1),
    ST_TRIB_PIS                      char(1),
    ST_TRIB_COFINS                   char(1),
    ST_TRIB_CSLL                     char(1),
    ST_TRIB_IRPJ                     char(1),
    ST_ATIVO_INATIVO                 char(1),
    ST_SELECIONADO                   char(1),
    ID_ST_CREDITO                    integer,
    VL_SALDO                         numeric(18,2),
    ID_VENDEDOR                      integer,
    ID_REPRESENTANTE                 integer,
    ID_COMISSIONADO3                 integer,
    ID_COMISSIONADO4                 integer,
    ID_COMISSIONADO5                 integer,
    PO_COMISSAO                      numeric(4,2),
    PO_COMISS_SUPER                  numeric(9,2),
    PO_COMISSAO3                     numeric(4,2),
    PO_COMISSAO4                     numeric(4,2),
    PO_COMISSAO5                     numeric(4,2),
    ST_COMIISAO_AD2                  char(1),
    ST_COMIISAO_AD3                  char(1),
    ST_COMIISAO_AD4                  char(1),
    ST_COMIISAO_AD5                  char(1),
    ST_CREDITO_FAT                   char(1),
    ST_CREDITO_FAT2                  char(1),
    ST_CREDITO_FAT3                  char(1),
    ST_CREDITO_FAT4                  char(1),
    ST_CREDITO_FAT5                  char(1),
    ID_REGIME_TRIBUTARIO             integer,
    PO_ALIQUOTA_SIMPLES              numeric(9,2),
    PO_ALIQUOTA_PIS                  numeric(9,2),
    PO_ALIQUOTA_COFINS               numeric(9,2),
    PO_ALIQUOTA_CSLL                 numeric(9,2),
    PO_ALIQUOTA_IR                   numeric(9,2),
    ID_ATIVIDADE                     integer,
    NM_WEB_SITE                      varchar(60),
    TX_MSG_FISCO                     blob sub_type text,
    ID_REGIAO_VENDA                  integer,
    DS_PLACA_VEICULO                 varchar(8),
    DS_UF_PLACA                      char(2),
    ID_EMPRESA                       integer,
    ID_NAT_OPERACAO                  integer,
    ID_TRANSPORTADORA                integer,
    ID_TP_FRETE                      integer,
    ID_PLANO_PAGTO                   integer,
    ID_TP_COBRANCA                   integer,
    ID_MOTIVO_FINANC                 integer,
    ID_EMPRESA_PARA_FINANCEIRO       integer,
    DS_HISTORICO                     varchar(50),
    ID_CENTRO_CUSTO                  integer,
    DIA_VENCIMENTO                   integer,
    VL_DOCUMENTO                     numeric(18,2),
    VL_IRRF                          numeric(18,2),
    CT_SUPERVISOR                    char(1),
    TX_OBS_PESSOA                    blob sub_type text,
    VL_LIMITE_CREDITO                numeric(18,2),
    TX_RESTRICAO                     blob sub_type text,
    VL_DESCONTO                      numeric(18,2),
    PO_ALIQUOTA_ISS                  numeric(9,2),
    DS_INSCRICAO_MUNICIPAL           varchar(20),
    PO_RETENCAO_IR                   numeric(9,2),
    VL_MINIMO_RETENCAO               numeric(18,2),
    PO_RETENCAO_PIS                  numeric(9,2),
    PO_RETENCAO_COFINS               numeric(9,2),
    PO_RETENCAO_CSLL                 numeric(9,2),
    VL_FAT_MIN_PCCS                  numeric(18,2),
    ID_SERVICO                       integer,
    DS_SERVICO_NF                    varchar(100),
    QT_SERVICO                       numeric(9,3),
    VL_UNITARIO                      numeric(18,4),
    TX_COMPLEMENTAR                  blob sub_type text,
    QT_DIAS_PEDIDO                   integer,
    QT_DIAS_ENTREGA                  integer,
    CT_MENSALISTA                    char(1),
    ID_POTENCIAL                     integer,
    ID_TABELA_PRECO                  integer,
    ID_EDI_TP_PAGTO                  integer,
    ID_EDI_FORMA_PAGTO               integer,
    ID_TP_PAGTO                      integer,
    ID_EDI_FINALIDADE_TED            integer,
    ID_EDI_FINALIDADE_DOC            integer,
    ID_CONTA                         integer,
    CD_EDI_BANCO                     char(3),
    CD_EDI_AGENCIA                   varchar(10),
    CD_EDI_CONTA                     varchar(15),
    DV_EDI_CONTA                     char(2),
    CD_EDI_RECEITA                   varchar(10),
    NO_EDI_REFERENCIA                varchar(20),
    NO_NIRE                          varchar(20),
    ST_CONTRATO                      char(1),
    DS_OBJETO_CONTRATO               varchar(100),
    DT_INI_CONTRATO                  date,
    DT_FIM_CONTRATO                  date,
    ST_RENOVACAO_AUTOMATICA          char(1),
    VL_CONTRATO                      numeric(18,2),
    TP_VALOR_CONTRATO                char(1),
    NM_RESPONSAVEL_CONTRATO          varchar(50),
    DS_OBSERVACAO_CONTRATO           varchar(200),
    DS_INDICE_CORRECAO               varchar(20),
    DS_FONE_SINTEGRA                 varchar(20),
    NO_INSC_MUNICIPAL                varchar(20),
    CD_PRODUTOR                      varchar(20),
    CD_CONTABEL                      varchar(20),
    ID_LOG_INC                       integer,
    DH_LOG_INC                       timestamp,
    ID_LOG                           integer,
    DH_LOG                           timestamp,
    ID_GRUPO_EMPRESA                 integer,
    constraint PK_CAD_PESSOA primary key (ID_PESSOA)
);

create table CAD_END_PESSOA (
    ID_END_PESSOA                    integer not null,
    ID_PESSOA                        integer not null,
    ID_CIDADE                        integer not null,
    NO_CEP                           char(8) not null,
    NM_LOGRADOURO                    varchar(50) not null,
    DS_NUMERO                        varchar(10),
    DS_COMPLEMENTO                   varchar(20),
    NM_BAIRRO                        varchar(30),
    ST_FATURA                        char(1),
    ST_ENTREGA                       char(1),
    ST_COBRANCA                      char(1),
    ST_CORRESP                       char(1),
    ST_RESIDENCIAL                   char(1),
    ST_COMERCIAL                     char(1),
    ST_CONJUGE                       char(1),
    TP_IMOVEL                        char(1),
    QT_TEMPO_ENDERECO                integer,
    TXT_REFERENCIA                   blob sub_type text,
    ID_PRACA_PAGTO                   integer,
    constraint PK_CAD_END_PESSOA primary key (ID_END_PESSOA)
);

create table CAD_CONTATO_PESSOA (
    ID_CONTATO_PESSOA                integer not null,
    ID_PESSOA                        integer,
    ID_TP_CONTATO                    integer,
    NM_CONTATO                       varchar(40),
    NO_FONE                          varchar(20),
    NM_E_MAIL                        varchar(50),
    ST_FONE_PRINCIPAL                char(1),
    ST_FAX_PRINCIPAL                 char(1),
    ST_EMAIL_PRINCIPAL               char(1),
    ST_CONTATO_COBRANCA              char(1),
    ST_CONTATO_COMERCIAL             char(1),
    CT_CONTROLADOR                   char(1),
    CT_ADMINISTRADOR                 char(1),
    CT_PROCURADOR                    char(1),
    CT_CONTROLADORA                  char(1),
    CT_CONTROLADA                    char(1),
    CT_COLIGADA                      char(1),
    CD_SEXO                          char(1),
    DT_NASCIMENTO                    date,
    NM_EMPRESA                       varchar(40),
    DS_DEPARTAMENTO                  varchar(30),
    DS_CARGO                         varchar(30),
    VL_RENDIMENTO                    numeric(18,2),
    QT_TEMPO_EMPRESA                 integer,
    DT_CONFIRMACAO                   date,
    TXT_OBSERVACAO                   blob sub_type text,
    constraint PK_CAD_CONTATO_PESSOA primary key (ID_CONTATO_PESSOA)
);

create table FIX_ESTADO_CIVIL (
    ID_ESTADO_CIVIL                  integer not null,
    DS_ESTADO_CIVIL                  varchar(20),
    constraint PK_FIX_ESTADO_CIVIL primary key (ID_ESTADO_CIVIL)
);

create table TAB_CIDADE (
    ID_CIDADE                        integer not null,
    NM_CIDADE                        varchar(30),
    SG_ESTADO                        char(2),
    constraint PK_TAB_CIDADE primary key (ID_CIDADE)
);

create table TAB_ESTADO (
    SG_ESTADO                        char(2) not null,
    NM_ESTADO                        varchar(30),
    PO_ALIQ_ICMS                     numeric(4,2),
    constraint PK_TAB_ESTADO primary key (SG_ESTADO)
);

-- ======================================================================
-- Parâmetros
-- ======================================================================

create table TAB_PARAMETRO (
    ID_PARAMETRO                     integer not null,
    NM_EMPRESA                       varchar(51),
    FM_MASCARA_VALOR                 varchar(20),
    FM_MASCARA_QUANTIDADE            varchar(20),
    ST_ALTERAR_PRECO                 char(1),
    PO_DESPESA_EXTRA_VENDA           numeric(9,2),
    ST_CONVERTER_PRODUTO_COMPOSTO    char(1),
    CD_CHAVE_IBPT                    varchar(20),
    constraint PK_TAB_PARAMETRO primary key (ID_PARAMETRO)
);

-- ======================================================================
-- Produtos
-- ======================================================================

create table CAD_PRODUTO (
    ID_PRODUTO                       integer not null,
    CD_PRODUTO                       varchar(13) not null,
    CD_PRODUTO_FAB                   varchar(20),
    NM_PRODUTO                       varchar(100) not null,
    NM_PRODUTO_REDUZIDO              char(29),
    DS_UNIDADE                       char(3),
    ID_ORIGEM_MERC                   integer,
    DS_CODIGO_IPI                    varchar(10),
    ID_GRUPO_ICMS                    integer,
    ST_PRODUTO_ATIVO                 char(1),
    ST_VENDA                         char(1),
    VL_VENDA                         numeric(18,4),
    VL_PROMOCAO                      numeric(18,4),
    DT_INI_PROMOCAO                  date,
    DT_FIM_PROMOCAO                  date,
    VL_ATACADO                       numeric(18,4),
    QT_DA_CAIXA                      numeric(9,3),
    ST_DESCONTO_VENDA                char(1),
    VL_MINIMO                        numeric(18,4),
    VL_MAXIMO                        numeric(18,4),
    VL_CUSTO                         numeric(18,4),
    VL_COMPRA                        numeric(18,4),
    PESO_BRUTO                       numeric(9,3),
    PESO_LIQUIDO                     numeric(9,3),
    CD_LOCAL                         varchar(10),
    ID_FABRICA                       integer,
    ID_TP_PRODUTO                    integer,
    ID_GR_PRODUTO                    integer,
    ID_ATIVIDADE                     integer,
    constraint PK_CAD_PRODUTO primary key (ID_PRODUTO)
);

create table CAD_PRODUTO_ESTOQUE (
    ID_PRODUTO                       integer not null,
    QT_ESTOQUE_ATUAL                 numeric(9,3) not null,
    constraint PK_CAD_PRODUTO_ESTOQUE primary key (ID_PRODUTO)
);

create table CAD_PRODUTO_PRECO_QTD (
    ID_PRODUTO                       integer not null,
    QT_MINIMA                        integer not null,
    PC_VENDA                         numeric(18,4),
    constraint PK_CAD_PRODUTO_PRECO_QTD primary key (ID_PRODUTO, QT_MINIMA)
);

create table TAB_PRODUTO_MATERIA_PRIMA (
    ID_PRODUTO_MATERIA_PRIMA         integer not null,
    ID_PRODUTO                       integer,
    ID_MATERIA_PRIMA                 integer,
    QT_UTILIZADA                     numeric(9,3),
    PO_MATERIA_PRIMA                 numeric(9,2),
    constraint PK_TAB_PRODUTO_MATERIA_PRIMA primary key (ID_PRODUTO_MATERIA_PRIMA)
);

create table TAB_GRUPO_PRODUTO (
    ID_GR_PRODUTO                    integer not null,
    NM_GR_PRODUTO                    varchar(40),
    constraint PK_TAB_GRUPO_PRODUTO primary key (ID_GR_PRODUTO)
);

create table TAB_TIPO_PRODUTO (
    ID_TP_PRODUTO                    integer not null,
    NM_TP_PRODUTO                    varchar(30),
    constraint PK_TAB_TIPO_PRODUTO primary key (ID_TP_PRODUTO)
);

create table TAB_ATIVIDADE (
    ID_ATIVIDADE                     integer not null,
    NM_ATIVIDADE                     varchar(30),
    constraint PK_TAB_ATIVIDADE primary key (ID_ATIVIDADE)
);

create table FIX_TP_PRECO (
    ID_TP_PRECO                      integer not null,
    DS_TP_PRECO                      varchar(40),
    constraint PK_FIX_TP_PRECO primary key (ID_TP_PRECO)
);

create table FIX_ORIGEM_MERC (
    ID_ORIGEM_MERC                   integer not null,
    DS_ORIGEM_MERC                   varchar(120),
    constraint PK_FIX_ORIGEM_MERC primary key (ID_ORIGEM_MERC)
);

-- ======================================================================
-- Regras de ICMS e tributos aproximados
-- ======================================================================

create table TAB_GRUPO_ICMS (
    ID_GRUPO_ICMS                    integer not null,
    NM_GRUPO_ICMS                    varchar(40),
    constraint PK_TAB_GRUPO_ICMS primary key (ID_GRUPO_ICMS)
);

create table TAB_REGRA_GRUPO (
    ID_REGRA_GRUPO                   integer not null,
    ID_GRUPO_ICMS                    integer,
    CD_SG_ESTADO                     varchar(100),
    CT_CONSUMIDOR_REVENDEDOR         char(1),
    CD_NAT_OPERACAO                  varchar(200),
    DT_VALIDADE_INICIAL              date,
    DT_VALIDADE_FINAL                date,
    NO_PRIORIDADE                    integer,
    ID_REGRA_ICMS                    integer,
    constraint PK_TAB_REGRA_GRUPO primary key (ID_REGRA_GRUPO)
);

create table TAB_REGRA_ICMS (
    ID_REGRA_ICMS                    integer not null,
    DS_REGRA_ICMS                    varchar(60),
    ID_TRIBUT_ICMS                   integer,
    PO_ALIQ_ICMS                     numeric(4,2),
    PO_REDUCAO_ICMS                  numeric(4,2),
    PO_VAL_AGREGADO                  numeric(9,2),
    CD_CSOSN                         varchar(3),
    TX_MSG_FISCO                     blob sub_type text,
    constraint PK_TAB_REGRA_ICMS primary key (ID_REGRA_ICMS)
);

create table FIX_TRIBUT_ICMS (
    ID_TRIBUT_ICMS                   integer not null,
    DS_TRIBUT_ICMS                   varchar(100),
    constraint PK_FIX_TRIBUT_ICMS primary key (ID_TRIBUT_ICMS)
);

create table TAB_NCM_NBS (
    ID_NCM_NBS                       integer not null,
    CD_NCM_NBS                       varchar(10),
    CD_TABELA                        varchar(2),
    SG_ESTADO                        char(2),
    PO_ALIQ_NAC                      numeric(9,2),
    PO_ALIQ_IMP                      numeric(9,2),
    PO_ALIQ_EST                      numeric(9,2),
    PO_ALIQ_MUN                      numeric(9,2),
    constraint PK_TAB_NCM_NBS primary key (ID_NCM_NBS)
);

-- ======================================================================
-- Naturezas de operação e modelos de documento
-- ======================================================================

create table TAB_NAT_OPERACAO (
    ID_NAT_OPERACAO                  integer not null,
    NM_NATUREZA_INTERNO              varchar(50) not null,
    CD_INTERNO                       varchar(5) not null,
    CD_CFOP                          varchar(4),
    ID_MODELO_DOC                    integer,
    DS_SERIE_NF                      char(3),
    ID_TP_MOV_ESTOQUE                integer not null,
    ST_FINANCEIRO                    char(1),
    ST_BAIXA_A_VISTA                 char(1),
    ID_MOTIVO_FINANC                 integer,
    ID_TP_PRECO                      integer,
    NM_IMPRESSAO                     varchar(30),
    TX_FINAL                         blob sub_type text,
    QT_COPIAS                        integer,
    ST_IMPRIMIR_LOCAL                char(1),
    ST_TRIB_ICMS                     char(1),
    ST_TRIB_IPI                      char(1),
    ST_VERIFICA_ESTOQUE              char(1),
    ST_ESTOQUE_DISPONIVEL            char(1),
    ST_VERIFICA_MINIMO               char(1),
    ST_EXIGIR_ENDERECO               char(1),
    ST_MARCAR_ATIPICA                char(1),
    ST_CONFIRMAR_ATIPICA             char(1),
    ST_VENDA_ATACADO                 char(1),
    VL_FATOR_ATIPICA                 numeric(9,2),
    ST_COMERCIAL                     char(1),
    ST_OPERACIONAL                   char(1),
    ST_COMPRA                        char(1),
    ST_ADMINISTRATIVO                char(1),
    ID_OPCAO_ACAO                    integer,
    constraint PK_TAB_NAT_OPERACAO primary key (ID_NAT_OPERACAO)
);

create table FIX_MODELO_DOC (
    ID_MODELO_DOC                    integer not null,
    DS_MODELO_DOC                    varchar(60),
    VL_MARGEM_SUPERIOR               numeric(9,2),
    ID_IMPRESSORA                    integer,
    constraint PK_FIX_MODELO_DOC primary key (ID_MODELO_DOC)
);

create table TAB_NUM_DOCUMENTO (
    ID_NUM_DOCUMENTO                 integer not null,
    ID_EMPRESA                       integer not null,
    ID_MODELO_DOC                    integer not null,
    DS_SERIE_NF                      char(3),
    NO_PROXIMO_NUM                   integer not null,
    constraint PK_TAB_NUM_DOCUMENTO primary key (ID_NUM_DOCUMENTO)
);

-- ======================================================================
-- Pagamento e tabelas comerciais
-- ======================================================================

create table FIX_TP_PAGTO (
    ID_TP_PAGTO                      integer not null,
    DS_TP_PAGTO                      varchar(20),
    ST_USO_PDV                       char(1),
    ST_USO_VENDEDOR                  char(1),
    constraint PK_FIX_TP_PAGTO primary key (ID_TP_PAGTO)
);

create table TAB_PLANO_PAGTO (
    ID_PLANO_PAGTO                   integer not null,
    NM_PLANO_PAGTO                   varchar(30),
    ST_USO_PDV                       char(1),
    QT_PARCELAS                      integer,
    QT_PRAZO1                        integer,
    QT_PRAZO2                        integer,
    QT_PRAZO3                        integer,
    QT_PRAZO4                        integer,
    QT_PRAZO5                        integer,
    QT_PRAZO6                        integer,
    QT_PRAZO7                        integer,
    QT_PRAZO8                        integer,
    QT_PRAZO9                        integer,
    QT_PRAZO10                       integer,
    QT_PRAZO11                       integer,
    QT_PRAZO12                       integer,
    QT_PRAZO13                       integer,
    QT_PRAZO14                       integer,
    QT_PRAZO15                       integer,
    QT_PRAZO16                       integer,
    QT_PRAZO17                       integer,
    QT_PRAZO18                       integer,
    QT_PRAZO19                       integer,
    QT_PRAZO20                       integer,
    QT_PRAZO21                       integer,
    QT_PRAZO22                       integer,
    QT_PRAZO23                       integer,
    QT_PRAZO24                       integer,
    PO_DESPESA_FINANC                numeric(9,2),
    PO_DESPESA_COBRANCA              numeric(9,2),
    constraint PK_TAB_PLANO_PAGTO primary key (ID_PLANO_PAGTO)
);

create table TAB_MOTIVO_FINANC (
    ID_MOTIVO_FINANC                 integer not null,
    DS_MOTIVO_FINANC                 varchar(30),
    ID_TP_MOV_FINANC                 integer,
    DS_HISTORICO                     varchar(50),
    ID_CENTRO_CUSTO                  integer,
    constraint PK_TAB_MOTIVO_FINANC primary key (ID_MOTIVO_FINANC)
);

create table TAB_CENTRO_CUSTO (
    ID_CENTRO_CUSTO                  integer not null,
    NM_CENTRO_CUSTO                  varchar(30),
    ID_GRUPO_CUSTO                   integer,
    constraint PK_TAB_CENTRO_CUSTO primary key (ID_CENTRO_CUSTO)
);

create table TAB_FRETE (
    ID_FRETE                         integer not null,
    DS_FRETE                         varchar(30),
    VL_FRETE                         numeric(18,2),
    constraint PK_TAB_FRETE primary key (ID_FRETE)
);

create table TAB_CANAL_DIVULGACAO (
    ID_CANAL_DIVULGACAO              integer not null,
    DS_CANAL_DIVULGACAO              varchar(40),
    ST_ATIVO                         char(1),
    constraint PK_TAB_CANAL_DIVULGACAO primary key (ID_CANAL_DIVULGACAO)
);

create table TAB_OPCAO_TABELA (
    ID_OPCAO_TABELA                  integer not null,
    DS_OPCAO_TABELA                  varchar(100),
    ID_TABELA                        integer,
    constraint PK_TAB_OPCAO_TABELA primary key (ID_OPCAO_TABELA)
);

-- ======================================================================
-- Documentos (operações), itens e contas a receber
-- ======================================================================

create table MOV_NF_COMERCIO (
    ID_NF_COMERCIO                   integer not null,
    ID_EMPRESA                       integer not null,
    NR_NOTA_FISCAL                   integer,
    DS_MODELO_NF                     varchar(2),
    DS_SERIE_NF                      char(3),
    ID_ST_NF                         integer not null,
    ID_DESTINATARIO_REMETENTE        integer not null,
    ID_CIDADE                        integer,
    DT_EMISSAO                       date not null,
    DT_SAIDA_ENTRADA                 date,
    ID_TP_COBRANCA                   integer,
    VL_PRODUTOS                      numeric(18,2),
    VL_FRETE                         numeric(18,2),
    VL_SEGURO                        numeric(18,2),
    VL_OUT_DESPESAS                  numeric(18,2),
    VL_IPI                           numeric(18,2),
    VL_DESCONTO                      numeric(18,2),
    VL_TOTAL_NF                      numeric(18,2),
    VL_BASE_ICMS                     numeric(18,2),
    VL_ICMS                          numeric(18,2),
    VL_BASE_ICMS_SUBST               numeric(18,2),
    VL_ICMS_SUBST                    numeric(18,2),
    ID_TRANSPORTADORA                integer,
    ID_TP_FRETE                      integer,
    DS_PLACA_VEICULO                 varchar(8),
    DS_UF_PLACA                      char(2),
    DS_NOSSO_PEDIDO                  varchar(30),
    DS_PEDIDO_CLIENTE                varchar(30),
    ID_NAT_OPERACAO                  integer not null,
    ID_TP_MOV_ESTOQUE                integer,
    ST_FINANCEIRO                    char(1),
    TX_OBS_NF                        blob sub_type text,
    TX_MSG_FISCO                     blob sub_type text,
    NO_VOLUMES                       integer,
    DS_ESPECIE                       varchar(20),
    DS_MARCA                         varchar(20),
    DS_NUMERO                        varchar(10),
    VL_COMISSAO                      numeric(18,2),
    ID_VENDEDOR                      integer,
    ID_VENDEDOR2                     integer,
    ID_VENDEDOR3                     integer,
    ID_VENDEDOR4                     integer,
    ID_VENDEDOR5                     integer,
    ST_COMISSAO_AD2                  char(1),
    ST_COMISSAO_AD3                  char(1),
    ST_COMISSAO_AD4                  char(1),
    ST_COMISSAO_AD5                  char(1),
    PO_COMISSAO                      numeric(4,2),
    PO_COMISSAO2                     numeric(4,2),
    PO_COMISSAO3                     numeric(4,2),
    PO_COMISSAO4                     numeric(4,2),
    PO_COMISSAO5                     numeric(4,2),
    VL_SERVICO                       numeric(18,2),
    VL_ISS                           numeric(18,2),
    VL_RETENCAO_IR                   numeric(18,2),
    VL_RETENCAO_PIS                  numeric(18,2),
    VL_RETENCAO_COFINS               numeric(18,2),
    VL_RETENCAO_CSLL                 numeric(18,2),
    VL_LIQUIDO                       numeric(18,2),
    ID_PLANO_PAGTO                   integer,
    CT_GARANTIA                      char(1),
    QT_DIAS_VALIDADE                 integer,
    CT_MOSTRAR_FOTO                  char(1),
    CT_ESPECIFICACOES_TECNICAS       char(1),
    CT_INTERNET                      char(1),
    NM_CONTATO                       varchar(40),
    DS_DEPARTAMENTO                  varchar(30),
    NO_FONE                          varchar(20),
    NO_FAX                           varchar(20),
    DS_EMAIL                         varchar(50),
    DS_PRAZO_ENTREGA                 varchar(50),
    ID_SOLICITACAO                   integer,
    DT_SOLICITACAO                   date,
    CT_CUSTO_MARGEM                  char(1),
    ID_SITUACAO_ORCAMENTO            integer,
    DT_SITUACAO_ORCAMENTO            date,
    DS_MOTIVO_FINALIZACAO            varchar(100),
    QT_DIAS_GARANTIA                 integer,
    ID_TECNICO_ORCAMENTO             integer,
    ID_TP_OPERACAO                   integer,
    ID_TECNICO_CONSERTO              integer,
    QT_HORAS_TRABALHADAS             integer,
    NO_NF_PECAS                      integer,
    NO_NF_SERVICOS                   integer,
    DT_EMISSAO_NF                    date,
    DT_ENTREGA                       date,
    VL_IMPOSTOS_SERVICO              numeric(18,2),
    PO_DESCONTO_1                    numeric(9,2),
    PO_DESCONTO_2                    numeric(9,2),
    ID_CONTA                         integer,
    TX_INFORMACAO_IMPRESSAO          blob sub_type text,
    TX_USO_INTERNO                   blob sub_type text,
    NO_PDV_SERIE                     varchar(20),
    CT_FRETE                         char(1),
    DS_MOTIVO_DESC1                  varchar(50),
    VL_DESC1                         numeric(18,2),
    DS_MOTIVO_DESC2                  varchar(50),
    VL_DESC2                         numeric(18,2),
    VL_TOTAL_PESO_LIQ                numeric(9,3),
    VL_TOTAL_PESO_BRUT               numeric(9,3),
    CT_CALCULAR_PESO                 char(1),
    CT_MOSTRAR_COMISSAO              char(1),
    ST_CREDITO_FAT                   char(1),
    ST_CREDITO_FAT2                  char(1),
    ST_CREDITO_FAT3                  char(1),
    ST_CREDITO_FAT4                  char(1),
    ST_CREDITO_FAT5                  char(1),
    TP_DESC1                         char(1),
    TP_DESC2                         char(1),
    ST_GERAR_SINTEGRA                char(1),
    VL_FRETE_PAGO                    numeric(18,2),
    ID_END_FATURAMENTO               integer,
    DH_DUPLICADO                     timestamp,
    VL_DESPESA_EXTRA                 numeric(18,2),
    NO_MES_APURACAO_ICMS             integer,
    NO_ANO_APURACAO_ICMS             integer,
    ST_OMITIR_VL_PRODUTO             char(1),
    ST_OMITIR_VL_SERVICO             char(1),
    ID_TP_PAGTO                      integer,
    VL_PRIMEIRA_PARC                 numeric(18,2),
    ST_INCLUIR_FRETE_PARC            char(1),
    DT_SINTEGRA                      date,
    ID_COMISSAO_GERADA               integer,
    VL_VOLUME_PROD_TOTAL             numeric(18,2),
    NM_SOLICITANTE                   varchar(50),
    HR_SOLICITACAO                   time,
    ST_EMERGENCIA                    char(1),
    ST_INDICACAO                     char(1),
    ST_VERIFICACAO                   char(1),
    ST_AGENDAMENTO                   char(1),
    DT_AGENDAMENTO                   date,
    HR_AGENDAMENTO                   time,
    ST_DEVOLVIDO                     char(1),
    NO_NSU                           varchar(20),
    HR_IMPRESSAO                     time,
    DS_MOTIVO_DESC1_S                varchar(50),
    TP_DESC1_S                       char(1),
    PO_DESCONTO_1_S                  numeric(9,2),
    VL_DESC1_S                       numeric(18,2),
    DS_MOTIVO_DESC2_S                varchar(50),
    TP_DESC2_S                       char(1),
    PO_DESCONTO_2_S                  numeric(9,2),
    VL_DESC2_S                       numeric(18,2),
    SG_ORIGEM_DOC                    char(2),
    DT_DOC_ORIGEM                    date,
    DT_DOC_GERADO                    date,
    ID_FRETE                         integer,
    ST_USAR_SALDO                    char(1),
    VL_SALDO_ANTERIOR                numeric(18,2),
    VL_PAGO                          numeric(18,2),
    VL_TROCO                         numeric(18,2),
    VL_SALDO_RESTANTE                numeric(18,2),
    NO_COD_NUMERICO_NFE              integer,
    CD_CHAVE_ACESSO_NFE              varchar(44),
    ID_FORMATO_IMP_DANFE             integer,
    ID_FORMA_EMISSAO_NFE             integer,
    ID_AMBIENTE_NFE                  integer,
    ID_FINALIDADE_NFE                integer,
    ID_PROCESSO_EMISSAO_NFE          integer,
    NO_VERSAO_EMISSOR_NFE            varchar(20),
    NO_LOTE_NFE                      integer,
    NO_RECIBO_NFE                    varchar(20),
    DH_RECEBTO_NFE                   timestamp,
    QT_MEDIA_RESPOSTA_NFE            integer,
    ST_RECEBTO_NFE                   char(1),
    ST_LOTE_NFE                      char(1),
    DH_PROCESSA_NFE                  timestamp,
    NO_PROTOCOLO_NFE                 varchar(20),
    ST_NFE                           char(1),
    ID_MOTIVO_CANCEL_NFE             integer,
    ST_CANCEL_NFE                    char(1),
    DH_CANCEL_NFE                    timestamp,
    NO_PROT_CANCEL_NFE               varchar(20),
    ID_MODELO_DOC                    integer,
    ID_MODELO_DOC_FISCAL             integer,
    SG_ESTADO                        char(2),
    ST_IMPOSTO_ANTEC                 char(1),
    ID_END_ENTREGA                   integer,
    ID_CIDADE_ENTREGA                integer,
    SG_ESTADO_ENTREGA                char(2),
    ST_MANTER_FRETE                  char(1),
    ID_DOC_ORIGEM                    integer,
    ST_CALC_COMISSAO                 char(1),
    ID_EXTERNO                       integer,
    DT_VENCTO1                       date,
    PO_CREDITO_FAT                   numeric(9,2),
    PO_CREDITO_FAT2                  numeric(9,2),
    PO_CREDITO_FAT3                  numeric(9,2),
    PO_CREDITO_FAT4                  numeric(9,2),
    PO_CREDITO_FAT5                  numeric(9,2),
    ST_ESTORNAR_COMISSAO             char(1),
    ID_COMISSAO_ESTORNADA            integer,
    PO_COMISSAO_ESTORNADA            numeric(9,2),
    ST_CALC_ESTORNO                  char(1),
    ID_CANAL_DIVULGACAO              integer,
    PO_COMISSAO_AUX                  numeric(9,2),
    ST_OMITIR_COD_FAB                char(1),
    ID_NF_COMERCIO_ORIGEM            integer,
    TP_BASE_COMISSAO_OUTROS          char(1),
    ST_VERIFICAR_INTEGRIDADE_DOC     char(1),
    DT_DI                            date,
    NM_LOCAL_DESEMBARACO             varchar(60),
    SG_ESTADO_DESEMBARACO            char(2),
    DT_DESEMBARACO                   date,
    ST_FIXAR_ANTECIPACAO             char(1),
    VL_BASE_COMISSAO                 numeric(18,2),
    VL_PO_PRODUTO_TOTAL              numeric(18,2),
    VL_DESPESA_IMPOSTO               numeric(18,2),
    VL_RESULTADO_VENDA               numeric(18,2),
    SG_ESTADO_EMBARQUE               char(2),
    DS_LOCAL_EMBARQUE                varchar(60),
    NO_DI                            varchar(20),
    DS_DI                            varchar(60),
    ID_SITUACAO_DOC_FISCAL           integer,
    constraint PK_MOV_NF_COMERCIO primary key (ID_NF_COMERCIO)
);

create table MOV_NF_COMERCIO_ITEM (
    ID_NF_COMERCIO_ITEM              integer not null,
    ID_NF_COMERCIO                   integer not null,
    NO_ITEM                          integer,
    ID_PRODUTO                       integer not null,
    CD_CFOP                          varchar(4),
    CD_CHAVE_ACESSO_EXP              varchar(44),
    CD_CSOSN                         varchar(3),
    CD_CST_COFINS                    varchar(3),
    CD_CST_IPI                       varchar(3),
    CD_CST_PIS                       varchar(3),
    CD_IPI                           char(2),
    CD_REGRA                         char(2),
    CD_SITUACAO_TRIBUTARIA           char(4),
    CT_REVENDEDOR                    char(1),
    DS_OBSERVACOES                   varchar(200),
    DS_PEDIDO_CLIENTE                varchar(30),
    DT_CRIACAO_LOTE_VENDA            date,
    DT_FABRICACAO                    date,
    DT_MOV_PREVISTO                  date,
    DT_SINTEGRA                      date,
    DT_VALIDADE                      date,
    DT_VALIDADE_VENDA                date,
    ID_CENTRO_CUSTO                  integer,
    ID_ORIGEM_MERC                   integer,
    ID_REGRA_ICMS                    integer,
    ID_TRIBUT_ICMS                   integer,
    NM_PRODUTO                       varchar(100),
    NO_ACDRAW_EXP                    varchar(20),
    NO_CFOP                          varchar(5),
    NO_ITEM_PEDIDO_CLIENTE           integer,
    NO_KIT                           integer,
    NO_LOTE_FABRICACAO               varchar(20),
    NO_LOTE_VENDA                    varchar(20),
    NO_REGISTRO_EXP                  varchar(20),
    PO_ALIQ_ICMS                     numeric(4,2),
    PO_ALIQ_IPI                      numeric(4,2),
    PO_COFINS                        numeric(9,2),
    PO_COMISSAO                      numeric(4,2),
    PO_DIF_ICMS                      numeric(9,2),
    PO_ICMS_SUBST                    numeric(9,2),
    PO_PIS                           numeric(9,2),
    PO_REDUCAO_ICMS                  numeric(4,2),
    PO_VAL_AGREGADO                  numeric(9,2),
    QT_CONTAGEM_CONFERENCIA          numeric(9,3),
    QT_DIAS_PRAZO_ENTREGA            integer,
    QT_ENTREGA_PENDENTE              numeric(9,3),
    QT_KIT                           numeric(9,3),
    QT_MOV_PENDENTE                  numeric(9,3),
    QT_PRODUTO                       numeric(9,3),
    QT_PRODUTO_KIT                   numeric(9,3),
    ST_FIXAR_CFOP                    char(1),
    ST_FRETE_INCLUSO                 char(1),
    ST_GERAR_SINTEGRA                char(1),
    ST_MANTER_COMISSAO               char(1),
    ST_MANTER_PRECO                  char(1),
    ST_VENDA_ATIPICA                 char(1),
    TX_ESPECIFICACOES                blob sub_type text,
    VL_BASE_DESPESAS                 numeric(18,2),
    VL_BASE_ICMS_SUBST               numeric(18,2),
    VL_BASE_IPI                      numeric(18,2),
    VL_BASE_ISENTO_ICMS              numeric(18,2),
    VL_BASE_ISENTO_IPI               numeric(18,2),
    VL_BASE_OUTRAS_ICMS              numeric(18,2),
    VL_BASE_OUTRAS_IPI               numeric(18,2),
    VL_BASE_PRODUTO                  numeric(18,2),
    VL_BASE_TOTAL_ICMS               numeric(18,2),
    VL_BC_COFINS                     numeric(18,2),
    VL_BC_IMPOSTO_IMPORTACAO         numeric(18,2),
    VL_BC_PIS                        numeric(18,2),
    VL_COFINS                        numeric(18,2),
    VL_CUSTO_REAL                    numeric(18,4),
    VL_CUSTO_VENDA                   numeric(18,4),
    VL_DESCONTO                      numeric(18,2),
    VL_DESCONTO_AJUSTADO             numeric(18,2),
    VL_DESPESAS_ADUANEIRAS_IMPORT    numeric(18,2),
    VL_FRETE_AJUSTADO                numeric(18,2),
    VL_FRETE_UNIT                    numeric(18,4),
    VL_ICMS                          numeric(18,2),
    VL_ICMS_DIF                      numeric(18,2),
    VL_ICMS_OP                       numeric(18,2),
    VL_ICMS_SINTEGRA                 numeric(18,2),
    VL_ICMS_SUBST                    numeric(18,2),
    VL_IMPOSTO_IMPORTACAO            numeric(18,2),
    VL_IMPOSTO_OP_FINANCEIRAS        numeric(18,2),
    VL_IPI                           numeric(18,2),
    VL_OUTRAS_AJUSTADO               numeric(18,2),
    VL_OUTROS_TRIBUTOS               numeric(18,2),
    VL_OUTROS_TRIBUTOS_EST           numeric(18,2),
    VL_PIS                           numeric(18,2),
    VL_SEGURO_AJUSTADO               numeric(18,2),
    VL_TOTAL                         numeric(18,2),
    VL_TOTAL_AJUSTADO                numeric(18,2),
    VL_UNIT_TABELA                   numeric(18,4),
    VL_UNITARIO                      numeric(18,4),
    constraint PK_MOV_NF_COMERCIO_ITEM primary key (ID_NF_COMERCIO_ITEM)
);

create table MOV_FINANCEIRO (
    ID_FINANCEIRO                    integer not null,
    ID_NF_COMERCIO                   integer,
    ID_EMPRESA                       integer not null,
    ID_PESSOA                        integer not null,
    NO_DOCUMENTO                     char(10),
    DT_EMISSAO                       date not null,
    DT_VENCTO                        date not null,
    VL_DOCUMENTO                     numeric(18,2) not null,
    DT_BAIXA                         date,
    VL_BAIXA                         numeric(18,2),
    ID_TP_PAGTO                      integer,
    ID_TP_MOV_FINANC                 integer not null,
    ID_MOTIVO_FINANC                 integer not null,
    ID_CENTRO_CUSTO                  integer,
    DS_HISTORICO                     varchar(50),
    ID_CONTA                         integer,
    NO_CHEQUE                        varchar(12),
    CD_EDI_BANCO                     char(3),
    ID_SITUACAO_COBRANCA             integer,
    VL_OUTRAS_REDUCOES               numeric(18,2),
    VL_IRRF                          numeric(18,2),
    VL_PIS_RETIDO                    numeric(18,2),
    VL_COFINS_RETIDO                 numeric(18,2),
    VL_CS_RETIDO                     numeric(18,2),
    VL_DESCONTO                      numeric(18,2),
    VL_JUROS                         numeric(18,2),
    VL_MULTA                         numeric(18,2),
    VL_MONETARIA                     numeric(18,2),
    VL_ABATIMENTO                    numeric(18,2),
    VL_OUTROS                        numeric(18,2),
    VL_OUTROS_ACRESCIMOS             numeric(18,2),
    VL_BASE_CALCULO                  numeric(18,2),
    VL_COMISS_REPRE                  numeric(18,2),
    VL_COMISS_SUPER                  numeric(18,2),
    DS_OBSERVACAO                    varchar(200),
    ID_TP_COBRANCA                   integer,
    NO_DOC_COBRANCA                  varchar(20),
    ID_MOV_CONTA                     integer,
    constraint PK_MOV_FINANCEIRO primary key (ID_FINANCEIRO)
);

-- ======================================================================
-- Dia fiscal, registros e demanda
-- ======================================================================

create table MOV_PDV_RESUMO (
    ID_PDV_RESUMO                    integer not null,
    DT_EMISSAO                       date not null,
    NO_PDV_SERIE                     varchar(20) not null,
    NO_ECF                           integer not null,
    TP_MODELO_DOC_FISCAL             char(2),
    NO_REDUCAO_Z                     integer not null,
    NO_REINICIO                      integer,
    NO_CONTADOR_INICIAL              integer,
    NO_CONTADOR_FINAL                integer,
    VL_VENDA_BRUTA                   numeric(18,2) not null,
    VL_TOTAL_GERAL                   numeric(18,2) not null,
    ID_LOG                           integer,
    DH_LOG                           timestamp,
    constraint PK_MOV_PDV_RESUMO primary key (ID_PDV_RESUMO)
);

create table MOV_PDV_TRIBUTOS (
    ID_PDV_TRIBUTOS                  integer not null,
    DT_EMISSAO                       date not null,
    NO_PDV_SERIE                     varchar(20) not null,
    CD_SITUACAO_TRIB                 char(4) not null,
    VL_ACUMULADO                     numeric(18,2) not null,
    constraint PK_MOV_PDV_TRIBUTOS primary key (ID_PDV_TRIBUTOS)
);

create table MOV_LOG_CONTROLE (
    ID_LOG_CONTROLE                  integer not null,
    ID_LOG_EVENTO                    integer,
    DH_LOG_EVENTO                    timestamp,
    ID_LOG_USUARIO                   integer,
    ID_LOG_REGISTRO                  integer,
    DS_LOG_OBSERVACAO                varchar(200),
    constraint PK_MOV_LOG_CONTROLE primary key (ID_LOG_CONTROLE)
);

create table MOV_LOG_ATUALIZACAO (
    NO_LOG_ATUALIZACAO               integer not null,
    DH_ATUALIZACAO                   timestamp,
    DS_VERSAO                        varchar(30),
    constraint PK_MOV_LOG_ATUALIZACAO primary key (NO_LOG_ATUALIZACAO)
);

create table MOV_DEMANDA_PRODUTO (
    ID_PRODUTO                       integer not null,
    NO_ANO                           integer not null,
    NO_MES                           integer not null,
    QT_VENDA                         numeric(9,3),
    QT_VENDA_ATACADO                 numeric(9,3),
    QT_OPERACAO_VENDA                integer,
    QT_OPERACAO_VENDA_ATACADO        integer,
    constraint PK_MOV_DEMANDA_PRODUTO primary key (ID_PRODUTO, NO_ANO, NO_MES)
);

-- ======================================================================
-- Índices das consultas do caixa
-- ======================================================================

create index IX_CAD_PRODUTO_CD on CAD_PRODUTO (CD_PRODUTO);
create index IX_CAD_PRODUTO_FAB on CAD_PRODUTO (CD_PRODUTO_FAB);
create index IX_CAD_PRODUTO_NM on CAD_PRODUTO (NM_PRODUTO);
create index IX_MATERIA_PRIMA_PRODUTO on TAB_PRODUTO_MATERIA_PRIMA (ID_PRODUTO);
create unique index UX_CAD_PESSOA_CD on CAD_PESSOA (CD_PESSOA);
create index IX_CAD_PESSOA_CNPJ_CPF on CAD_PESSOA (NO_CNPJ_CPF);
create index IX_CAD_PESSOA_PESQUISA on CAD_PESSOA (NM_PESQUISA);
create index IX_END_PESSOA_PESSOA on CAD_END_PESSOA (ID_PESSOA);
create index IX_CONTATO_PESSOA_PESSOA on CAD_CONTATO_PESSOA (ID_PESSOA);
create index IX_REGRA_GRUPO_GRUPO on TAB_REGRA_GRUPO (ID_GRUPO_ICMS, NO_PRIORIDADE);
create index IX_NCM_NBS_CODIGO on TAB_NCM_NBS (CD_NCM_NBS, CD_TABELA, SG_ESTADO);
create index IX_NUM_DOCUMENTO on TAB_NUM_DOCUMENTO (ID_EMPRESA, ID_MODELO_DOC, DS_SERIE_NF);
create index IX_NF_PEDIDO_EMISSAO on MOV_NF_COMERCIO (DS_PEDIDO_CLIENTE, DT_EMISSAO);
create index IX_NF_CUPOM on MOV_NF_COMERCIO (ID_EMPRESA, NR_NOTA_FISCAL, DS_SERIE_NF);
create index IX_NF_ITEM_NF on MOV_NF_COMERCIO_ITEM (ID_NF_COMERCIO, NO_ITEM);
create index IX_FINANCEIRO_NF on MOV_FINANCEIRO (ID_NF_COMERCIO, NO_DOCUMENTO);
create index IX_PDV_RESUMO_DIA on MOV_PDV_RESUMO (DT_EMISSAO, NO_PDV_SERIE);

-- ======================================================================
-- Geradores e chaves preenchidas pelo banco
-- ======================================================================

create generator GEN_MOV_NF_COMERCIO_ID;
create generator GEN_MOV_NF_COMERCIO_ITEM_ID;
create generator GEN_MOV_FINANCEIRO_ID_PRY;
create generator GEN_MOV_LOG_CONTROLE;
create generator GEN_CAD_PESSOA_CD_PESSOA;

set term ^ ;

create trigger MOV_NF_COMERCIO_BI for MOV_NF_COMERCIO
active before insert position 0
as
begin
  if (new.ID_NF_COMERCIO is null) then
    new.ID_NF_COMERCIO = gen_id(GEN_MOV_NF_COMERCIO_ID, 1);
end^

create trigger MOV_NF_COMERCIO_ITEM_BI for MOV_NF_COMERCIO_ITEM
active before insert position 0
as
begin
  if (new.ID_NF_COMERCIO_ITEM is null) then
    new.ID_NF_COMERCIO_ITEM = gen_id(GEN_MOV_NF_COMERCIO_ITEM_ID, 1);
end^

create trigger MOV_FINANCEIRO_BI for MOV_FINANCEIRO
active before insert position 0
as
begin
  if (new.ID_FINANCEIRO is null) then
    new.ID_FINANCEIRO = gen_id(GEN_MOV_FINANCEIRO_ID_PRY, 1);
end^

create trigger MOV_LOG_CONTROLE_BI for MOV_LOG_CONTROLE
active before insert position 0
as
begin
  if (new.ID_LOG_CONTROLE is null) then
    new.ID_LOG_CONTROLE = gen_id(GEN_MOV_LOG_CONTROLE, 1);
end^

-- ======================================================================
-- Procedimentos e funções usados pelo caixa
-- ======================================================================

create procedure SP_GEN_MOV_NF_COMERCIO_ID
returns (ID integer)
as
begin
  ID = gen_id(GEN_MOV_NF_COMERCIO_ID, 1);
end^

create procedure SP_GEN_MOV_FINANCEIRO_ID_PRY
returns (ID integer)
as
begin
  ID = gen_id(GEN_MOV_FINANCEIRO_ID_PRY, 1);
end^

create procedure SP_GEN_CAD_PESSOA_CD_PESSOA
returns (ID integer)
as
begin
  ID = gen_id(GEN_CAD_PESSOA_CD_PESSOA, 1);
end^

-- Maiúsculas com acentos: a colação padrão do WIN1252 já converte "ção" em "ÇÃO".
create function UDF_UPPER (TEXTO varchar(4000))
returns varchar(4000)
as
begin
  return upper(TEXTO);
end^

set term ; ^

commit;
