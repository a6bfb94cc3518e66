-- Test ERP database for the Sped generator.
--
-- Holds every table and column of the retail ERP that the generator reads or
-- writes, with the types the ERP uses. No foreign keys and no NOT NULL apart
-- from primary keys: the generator has to cope with missing rows and nulls.
--
-- Run through isql-fb -i on a database created with default character set
-- WIN1252 (the test helper does the CREATE DATABASE).
--
-- Column layout notes that matter to the generator's statements:
-- - COMPITEM has no CODIGO column: the discount subquery of the purchase
--   select compares CODIGO_COMPRA with an unqualified CODIGO, which must
--   resolve to the outer COMPRAS row.
-- - ACADPROD has none of CODIGO_COMPRA, CODIGO_TRANSF, SEQ_PRODUTO, and only
--   PARCRECE has DT_PAGTO, because those names appear unqualified in joins.
-- - The coupon select is "SELECT *" over CUPOM, VENDAS and ACADCLIE. VENDAS
--   deliberately repeats DATA and VLR_TOTAL of CUPOM (the first table's column
--   is the one to use); neither CUPOM nor VENDAS has CPF, CGC or NOME, which
--   must come from ACADCLIE.

-- company parameters (main window, opening registers 0000/0005/0015)
CREATE TABLE PARAMETR (
  CODIGO        INTEGER NOT NULL,
  RAZAO_SOCIAL  VARCHAR(100),
  FANTASIA      VARCHAR(60),
  CGC           VARCHAR(18),
  INSCRICAO     VARCHAR(20),
  UF            VARCHAR(2),
  CEP           VARCHAR(10),
  ENDERECO      VARCHAR(100),
  NUMERO        VARCHAR(10),
  BAIRRO        VARCHAR(60),
  FONE          VARCHAR(20),
  FAX           VARCHAR(20),
  E_MAIL        VARCHAR(100),
  CONSTRAINT PK_PARAMETR PRIMARY KEY (CODIGO)
);

-- accountant parameters and municipality (main window, registers 0000/0015/0100; written back)
CREATE TABLE PARAMETRO2 (
  CODIGO                     INTEGER NOT NULL,
  NOME_CONTADOR              VARCHAR(60),
  CPF_CONTADOR               VARCHAR(14),
  CRC_CONTADOR               VARCHAR(20),
  CNPJ_CONTADOR              VARCHAR(18),
  CEP_CONTADOR               VARCHAR(10),
  END_CONTADOR               VARCHAR(100),
  BAIRRO_CONTADOR            VARCHAR(60),
  FONE_CONTADOR              VARCHAR(20),
  FAX_CONTADOR               VARCHAR(20),
  EMAIL_CONTADOR             VARCHAR(100),
  COD_MUNICIPIO              INTEGER,
  COD_SUBSTITUTO_TRIBUTARIO  VARCHAR(20),
  CONSTRAINT PK_PARAMETRO2 PRIMARY KEY (CODIGO)
);

-- participants: customers (register 0150 kind C, coupons)
CREATE TABLE ACADCLIE (
  CODIGO            INTEGER NOT NULL,
  NOME              VARCHAR(100),
  CGC               VARCHAR(18),
  CPF               VARCHAR(14),
  INSCRICAO         VARCHAR(20),
  ENDERECO          VARCHAR(100),
  NUMERO            VARCHAR(10),
  PONTO_REFERENCIA  VARCHAR(100),
  BAIRRO            VARCHAR(60),
  CIDADE_ASMAT      INTEGER,
  CONSTRAINT PK_ACADCLIE PRIMARY KEY (CODIGO)
);

-- participants: other stores of the company (register 0150 kind E)
CREATE TABLE ACADFILIAL (
  CODIGO        INTEGER NOT NULL,
  RAZAO_SOCIAL  VARCHAR(100),
  CGC           VARCHAR(18),
  INSCRICAO     VARCHAR(20),
  ENDERECO      VARCHAR(100),
  NUMERO        VARCHAR(10),
  BAIRRO        VARCHAR(60),
  COD_CIDADE    INTEGER,
  CONSTRAINT PK_ACADFILIAL PRIMARY KEY (CODIGO)
);

-- participants: suppliers and card administrators (register 0150 kind F)
CREATE TABLE ACADFORN (
  CODIGO        INTEGER NOT NULL,
  RAZAO_SOCIAL  VARCHAR(100),
  CGC           VARCHAR(18),
  CPF           VARCHAR(14),
  INSCRICAO     VARCHAR(20),
  ENDERECO      VARCHAR(100),
  NUMERO        VARCHAR(10),
  BAIRRO        VARCHAR(60),
  COD_CIDADE    INTEGER,
  CONSTRAINT PK_ACADFORN PRIMARY KEY (CODIGO)
);

-- participants: cities joined to customers, stores and suppliers
CREATE TABLE CIDADE (
  CODIGO        INTEGER NOT NULL,
  COD_CID_IBGE  INTEGER,
  UF            VARCHAR(2),
  CONSTRAINT PK_CIDADE PRIMARY KEY (CODIGO)
);

-- items: product master (registers 0200/0190, purchases, transfers, coupons, inventory; origin updated by purchases)
CREATE TABLE ACADPROD (
  CODIGO             INTEGER NOT NULL,
  NOME               VARCHAR(100),
  COD_BARRA          VARCHAR(20),
  UNIDADE            VARCHAR(6),
  TIPO_PRODUTO       VARCHAR(1),
  REFERENCIA5        VARCHAR(20),
  CEST               VARCHAR(10),
  ORIGEM_MERCADORIA  VARCHAR(1),
  NRLOTE             VARCHAR(20),
  DATA_FABRICACAO    DATE,
  DATA_VALIDADE      DATE,
  TIPO_REF           VARCHAR(1),
  TIPO_PROD          VARCHAR(1),
  VLR_PREC_TAB       NUMERIC(15,2),
  CONSTRAINT PK_ACADPROD PRIMARY KEY (CODIGO)
);

-- purchases: supplier invoices
CREATE TABLE COMPRAS (
  CODIGO                INTEGER NOT NULL,
  NR_NOTA               INTEGER,
  SER_NOTA              VARCHAR(5),
  COD_MOD_SPED          VARCHAR(2),
  COD_SIT_SPED          VARCHAR(2),
  COD_FORNECEDOR        INTEGER,
  CHAVE_NFE             VARCHAR(44),
  STATUS                VARCHAR(1),
  DT_EMISSAO            DATE,
  DT_ENTREGA            DATE,
  TIPO_FRETE            VARCHAR(3),
  VLRTOT_NOTA           NUMERIC(15,2),
  VLRTOT_PROD           NUMERIC(15,2),
  VLR_FRETE             NUMERIC(15,2),
  VLR_SEGURO            NUMERIC(15,2),
  VLRENC_FIN            NUMERIC(15,2),
  BASE_ICMS             NUMERIC(15,2),
  VLR_ICM               NUMERIC(15,2),
  VLRBASE_SUBSTTRIB     NUMERIC(15,2),
  VLRICM_SUBSTTRIB      NUMERIC(15,2),
  VLR_IPI               NUMERIC(15,2),
  VALOR_PIS             NUMERIC(15,2),
  VALOR_COFINS          NUMERIC(15,2),
  BASE_COFINS           NUMERIC(15,2),
  QUANT_BASE_PIS        NUMERIC(15,4),
  PERC_PIS_EM_REAIS     NUMERIC(15,4),
  QUANT_BASE_COFINS     NUMERIC(15,4),
  PERC_COFINS_EM_REAIS  NUMERIC(15,4),
  LANCTO_CTAPAGAR       INTEGER,
  CONSTRAINT PK_COMPRAS PRIMARY KEY (CODIGO)
);

-- purchases: invoice items (no CODIGO column on purpose, see header)
CREATE TABLE COMPITEM (
  CODIGO_COMPRA     INTEGER NOT NULL,
  SEQ_PRODUTO       INTEGER NOT NULL,
  COD_PRODUTO       INTEGER,
  QUANTIDADE        NUMERIC(15,4),
  VLR_UNITARIO      NUMERIC(15,4),
  VLR_TOTAL         NUMERIC(15,2),
  VLR_TOTPRODUTO    NUMERIC(15,2),
  DESCTO_NOTA       NUMERIC(15,2),
  VLR_DESC          NUMERIC(15,2),
  FRETE_NOTA        NUMERIC(15,2),
  SEGURO_NOTA       NUMERIC(15,2),
  ENCARGOS_NOTA     NUMERIC(15,2),
  COD_STRIB         VARCHAR(5),
  CFOP              VARCHAR(5),
  PERC_ICMS         NUMERIC(15,4),
  PREDBC            NUMERIC(15,4),
  BASE_ICMS         NUMERIC(15,2),
  VLR_ICMS          NUMERIC(15,2),
  BASE_SUBSTITUTO   NUMERIC(15,2),
  PERC_SUBSTITUTO   NUMERIC(15,4),
  VLR_SUBSTITUTO    NUMERIC(15,2),
  CLASS_IPI_COMPRA  VARCHAR(2),
  PERC_IPI          NUMERIC(15,4),
  VLR_IPI           NUMERIC(15,2),
  CLASSIF_PIS       VARCHAR(2),
  PERC_PIS          NUMERIC(15,4),
  VALOR_PIS         NUMERIC(15,2),
  CLASSIF_COFINS    VARCHAR(2),
  PERC_COFINS       NUMERIC(15,4),
  VALOR_COFINS      NUMERIC(15,2),
  CONSTRAINT PK_COMPITEM PRIMARY KEY (CODIGO_COMPRA, SEQ_PRODUTO)
);

-- purchases: installments of the account payable (payment indicator, C140/C141)
CREATE TABLE PARCPAGA (
  LANCTO     INTEGER NOT NULL,
  PARCELA    INTEGER NOT NULL,
  DT_VENCTO  DATE,
  VALOR      NUMERIC(15,2),
  CONSTRAINT PK_PARCPAGA PRIMARY KEY (LANCTO, PARCELA)
);

-- incoming transfers: transfer invoices from other stores
CREATE TABLE TRFENTRA (
  CODIGO            INTEGER NOT NULL,
  LOJA              INTEGER,
  NRO_NOTA          INTEGER,
  SERIE_NOTA        VARCHAR(5),
  CHAVE_NFE         VARCHAR(44),
  DT_DOC            DATE,
  DT_EMISSAO        DATE,
  TIPO_FRETE        VARCHAR(3),
  VLRTOT_NOTA       NUMERIC(15,2),
  VLRTOT_PROD       NUMERIC(15,2),
  STATUS_CANCELADA  VARCHAR(1),
  CONSTRAINT PK_TRFENTRA PRIMARY KEY (CODIGO)
);

-- incoming transfers: transfer items
CREATE TABLE TRFENTRAITEM (
  CODIGO_TRANSF  INTEGER NOT NULL,
  SEQ_PRODUTO    INTEGER NOT NULL,
  COD_PRODUTO    INTEGER,
  QUANTIDADE     NUMERIC(15,4),
  VLR_UNITARIO   NUMERIC(15,4),
  VLR_TOTAL      NUMERIC(15,2),
  COD_STRIB      VARCHAR(5),
  CFOP           VARCHAR(5),
  CONSTRAINT PK_TRFENTRAITEM PRIMARY KEY (CODIGO_TRANSF, SEQ_PRODUTO)
);

-- outgoing NF-e/NFC-e: issued NF-e and NFC-e (also block 1 card totals)
CREATE TABLE NFE (
  NNF       INTEGER NOT NULL,
  MODELO    VARCHAR(2) NOT NULL,
  SERIE     VARCHAR(3) NOT NULL,
  CSTAT     INTEGER,
  CHNFE     VARCHAR(44),
  DEMI      TIMESTAMP,
  DEST      INTEGER,
  TPOPR     VARCHAR(2),
  CODOPR    INTEGER,
  VNF       NUMERIC(15,2),
  VPROD     NUMERIC(15,2),
  VDESC     NUMERIC(15,2),
  MODFRETE  VARCHAR(1),
  VFRETE    NUMERIC(15,2),
  VSEG      NUMERIC(15,2),
  VOUTRO    NUMERIC(15,2),
  VBC       NUMERIC(15,2),
  VICMS     NUMERIC(15,2),
  VBCST     NUMERIC(15,2),
  VST       NUMERIC(15,2),
  VIPI      NUMERIC(15,2),
  VPIS      NUMERIC(15,2),
  VCOFINS   NUMERIC(15,2),
  CONSTRAINT PK_NFE PRIMARY KEY (NNF, MODELO, SERIE)
);

-- outgoing NF-e/NFC-e: items (C190 totals; C185 probe)
CREATE TABLE NFE_ITEM (
  NNF           INTEGER,
  MODELO        VARCHAR(2),
  SERIE         VARCHAR(3),
  ICMS_CST      VARCHAR(3),
  PROD_CFOP     VARCHAR(4),
  ICMS_PICMS    NUMERIC(15,4),
  PROD_VPROD    NUMERIC(15,2),
  PROD_VFRETE   NUMERIC(15,2),
  PROD_VSEG     NUMERIC(15,2),
  PROD_VDESC    NUMERIC(15,2),
  ICMS_VBC      NUMERIC(15,2),
  ICMS_VICMS    NUMERIC(15,2),
  ICMS_VBCST    NUMERIC(15,2),
  ICMS_VICMSST  NUMERIC(15,2),
  IPI_VIPI      NUMERIC(15,2)
);

-- sales: outgoing NF-e/NFC-e, coupons, card totals (1600/1601)
-- DATA and VLR_TOTAL are not read from here; they repeat CUPOM's names on purpose
CREATE TABLE VENDAS (
  CODIGO             INTEGER NOT NULL,
  COD_CLIENTE        INTEGER,
  LANCTO_CTARECEBER  INTEGER,
  DATA               DATE,
  VLR_TOTAL          NUMERIC(15,2),
  CONSTRAINT PK_VENDAS PRIMARY KEY (CODIGO)
);

-- sales: receivable installments (payment indicator, card totals 1600/1601)
CREATE TABLE PARCRECE (
  LANCTO        INTEGER,
  CODIGO_VENDA  INTEGER,
  DT_VENCTO     DATE,
  VALOR         NUMERIC(15,2),
  MOEDA_APAGAR  INTEGER,
  MOEDA_PAGTO   INTEGER,
  STATUS        VARCHAR(10),
  DT_PAGTO      TIMESTAMP
);

-- fiscal printers: terminals
CREATE TABLE CAIXA_PDV (
  MODELO_IMPRESSORA  VARCHAR(30),
  MODELO_ECF         VARCHAR(20),
  ECF_NUM_SERIE      VARCHAR(21),
  ECF_NUM_CXA        VARCHAR(3)
);

-- fiscal printers: Z reductions
CREATE TABLE REDUCAO_Z (
  NUM_SERIE_ECF       VARCHAR(21),
  DATA_MOVIMENTO      DATE,
  DATA                DATE,
  CRO_ECF             INTEGER,
  CRZ_ECF             INTEGER,
  COO_FIN_ECF         INTEGER,
  VLR_GTOT            NUMERIC(18,2),
  VLR_VBRUT           NUMERIC(15,2),
  ICMS_NT             NUMERIC(15,2),
  ICMS_ST             NUMERIC(15,2),
  ICMS_ISENTO         NUMERIC(15,2),
  DESCONTOS           NUMERIC(15,2),
  CANCELAMENTOS       NUMERIC(15,2),
  ISSQN_NT            NUMERIC(15,2),
  ISSQN_ST            NUMERIC(15,2),
  ISSQN_ISENTO        NUMERIC(15,2),
  DESCONTOSISSQN      NUMERIC(15,2),
  CANCELAMENTOSISSQN  NUMERIC(15,2)
);

-- fiscal printers: coupons (no CPF, CGC or NOME here, see header)
CREATE TABLE CUPOM (
  CODIGO_VENDA  INTEGER,
  DATA          DATE,
  NUMSERIE_ECF  VARCHAR(21),
  NUMCOO_ECF    INTEGER,
  COD_SIT_SPED  VARCHAR(2),
  VLR_TOTAL     NUMERIC(15,2)
);

-- fiscal printers: coupon items (C425, C470, C490)
CREATE TABLE CUPOMITEM (
  CODIGO_VENDA  INTEGER,
  COD_PRODUTO   INTEGER,
  QUANTIDADE    NUMERIC(15,4),
  VLR_UNIT      NUMERIC(15,4),
  UNIDADE       VARCHAR(6),
  TP_TRIB       VARCHAR(5)
);

-- fiscal printers: sale items joined to coupon items (CFOP, rate, CST)
CREATE TABLE VENDITEM (
  CODIGO_VENDA   INTEGER,
  COD_PRODUTO    INTEGER,
  CFOP           VARCHAR(5),
  PERC_ICMS_ECF  NUMERIC(15,4),
  COD_STRIB      VARCHAR(5)
);

-- fiscal printers: indexes the ERP keeps on its printer tables, which the
-- period reads of the reductions, coupons and their items use
CREATE INDEX IX_REDUCAO_Z_MOVIMENTO ON REDUCAO_Z (DATA_MOVIMENTO);
CREATE INDEX IX_CUPOM_DATA ON CUPOM (DATA);
CREATE INDEX IX_CUPOMITEM_VENDA ON CUPOMITEM (CODIGO_VENDA);
CREATE INDEX IX_VENDITEM_VENDA ON VENDITEM (CODIGO_VENDA, COD_PRODUTO);

-- inventory (H005/H010)
CREATE TABLE INVENTARIO (
  DATA              DATE,
  COD_PRODUTO       INTEGER,
  SALDO_INVENTARIO  NUMERIC(15,4),
  CUSTO_UNIT        NUMERIC(15,4),
  CUSTO_TOTAL       NUMERIC(15,2),
  IND_PROP          VARCHAR(1),
  PARTICIPANTE      INTEGER
);

-- block 1: payment kinds (card administrator, means of payment)
CREATE TABLE TPMOEDAS (
  CODIGO        INTEGER NOT NULL,
  ADMIN_CARTAO  INTEGER,
  TPMOEDA_SPED  VARCHAR(2),
  TPMOEDA_NCFE  VARCHAR(30),
  CONSTRAINT PK_TPMOEDAS PRIMARY KEY (CODIGO)
);

-- block 1: issued NFS-e (only to tell which sales have one)
CREATE TABLE NFSE (
  NFSE_CODOPR  INTEGER,
  NFSE_TPOPR   VARCHAR(2)
);

-- indexes the ERP keeps for its own screens, which the generator's document
-- queries rely on as well
CREATE INDEX IX_NFE_DEMI ON NFE (DEMI);
CREATE INDEX IX_NFE_ITEM_NOTA ON NFE_ITEM (NNF, MODELO, SERIE);
CREATE INDEX IX_VENDAS_LANCTO ON VENDAS (LANCTO_CTARECEBER);
CREATE INDEX IX_PARCRECE_VENDA ON PARCRECE (CODIGO_VENDA);

COMMIT;
