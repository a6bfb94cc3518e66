-- Configuration store (LUMA.CFG): company list read by the company dialog
-- with "SELECT * FROM CONEXAO". Run through isql-fb -i on a database created
-- with default character set WIN1252 (the test helper does the CREATE DATABASE).
-- Unquoted names: Firebird stores them in upper case (ALIAS, NOME, CAMINHO, PORTA).

-- company selection: alias and name shown in the list, database location and server port
CREATE TABLE CONEXAO (
  ALIAS    VARCHAR(20),
  NOME     VARCHAR(100),
  CAMINHO  VARCHAR(255),
  PORTA    VARCHAR(10)
);

COMMIT;
