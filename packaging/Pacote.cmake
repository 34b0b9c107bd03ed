# O pacote Debian do caixa (make deb). O caixa lê o INI local e grava o log, o diário do
# fechamento e a impressora emulada ao lado do executável: tudo fica em /opt/tarmelipdv, pasta
# do grupo tarmelipdv (o postinst a cria gravável pelo grupo). Em /usr/bin ficam só lançadores.
set(PDV_PASTA opt/tarmelipdv)

install(TARGETS tarmelipdv ecf-emulador pdv-objetos-de-pesquisa pdv-demo
        RUNTIME DESTINATION ${PDV_PASTA})
install(TARGETS ecfemulador LIBRARY DESTINATION ${PDV_PASTA})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tarmelipdv.INI.exemplo DESTINATION ${PDV_PASTA})
# Os endereços dos autorizadores da NFC-e, por UF e ambiente: o pacote os atualiza junto com o caixa.
install(FILES ${CMAKE_SOURCE_DIR}/src/nfce_ws/servicos-nfce.ini DESTINATION ${PDV_PASTA})
# A figura padrão vai para a pasta do caixa só na primeira instalação (postinst): a da loja,
# ou a falta dela, não é desfeita por uma atualização do pacote.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tarmelipdv.jpg ${CMAKE_CURRENT_LIST_DIR}/tarmelipdv.png
        DESTINATION usr/share/tarmelipdv)
install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/bin/tarmelipdv ${CMAKE_CURRENT_LIST_DIR}/bin/ecf-emulador
                 ${CMAKE_CURRENT_LIST_DIR}/bin/pdv-objetos-de-pesquisa
                 ${CMAKE_CURRENT_LIST_DIR}/bin/pdv-demo
        DESTINATION usr/bin)
install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/sessao-quiosque DESTINATION usr/libexec/tarmelipdv)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tarmelipdv.desktop DESTINATION usr/share/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tarmelipdv-quiosque.desktop
        DESTINATION usr/share/xsessions)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_CURRENT_LIST_DIR}/copyright
        DESTINATION usr/share/doc/tarmelipdv)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarmelipdv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Equipe do tarmelipdv <tarmelipdv@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "caixa (PDV) sobre o banco Firebird da retaguarda Tarmeli")
set(CPACK_PACKAGE_DESCRIPTION
    "O caixa tarmelipdv, a impressora fiscal emulada (libecfemulador.so) e o painel dela \
(ecf-emulador), o passo do administrador que cria os objetos da pesquisa de produtos, o \
gerador do banco de demonstração, um INI local de exemplo, o atalho do menu e a sessão de \
quiosque (só o caixa).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# As bibliotecas ligadas vêm do dpkg-shlibdeps; o motor embutido do Firebird (carregado pelo
# cliente em tempo de execução), o groupadd do postinst e o pgrep da sessão de quiosque, não.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, passwd, procps")
# o pdv-demo faz a AC de teste e o A1 da NFC-e de homologação pelo openssl
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "openssl")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server, lightdm, x11-xserver-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
