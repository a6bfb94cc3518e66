@CriaDB
@Alter2020
@Cria2020
@Alter2022
