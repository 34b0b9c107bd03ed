# make run   instala o que falta, compila e prepara o banco de demonstração
#            (make run impressora=65: o caixa emite NFC-e em homologação, tpAmb 2)
# make test  instala o que falta, compila e roda todos os testes pelo CTest
# make deb   o pacote Debian do caixa (build/tarmelipdv_VERSÃO_ARQ.deb)
# make capturas  as telas do README (docs/capturas), tiradas do programa de verdade
BUILD ?= build
DEMO := $(BUILD)/demo
INI_LOCAL := $(BUILD)/tarmelipdv.INI
# impressora=38|39|88|65 troca o modelo do caixa do demo (vazio: o que o INI local já tem)
impressora ?=
MODELO := $(if $(impressora),--modelo $(impressora),)

.PHONY: all deps build demo run test roda-testes bench deb capturas clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -G Ninja > /dev/null
	@cmake --build $(BUILD)

# O banco de demonstração (com os objetos da pesquisa de produtos, que numa loja o administrador
# cria uma vez), o INI do servidor ao lado dele, o INI local do caixa e a impressora
# fiscal emulada (build/ecf-estado) com as alíquotas da loja programadas.
demo: build
	@if [ ! -f $(DEMO)/tarmeli.fdb ]; then \
	    $(BUILD)/db/pdv-demo $(DEMO) --ini-local $(INI_LOCAL) $(MODELO) && \
	    $(BUILD)/pdv-objetos-de-pesquisa $(DEMO)/tarmeli.fdb; \
	else \
	    echo "Banco de demonstração: $(DEMO)/tarmeli.fdb"; \
	    if [ -n "$(impressora)" ]; then \
	        $(BUILD)/db/pdv-demo $(DEMO) --ini-local $(INI_LOCAL) $(MODELO) --so-ini-local; \
	    fi; \
	fi
	@if [ ! -f $(BUILD)/ecf-estado/estado.json ]; then \
	    for a in 18,00 12,00 07,00 25,00 00,00; do $(BUILD)/ecf-emulador aliquota $$a > /dev/null; done; \
	    $(BUILD)/ecf-emulador aliquota 05,00 iss > /dev/null; \
	    echo "Impressora fiscal emulada: $(BUILD)/ecf-estado (build/ecf-emulador status)"; \
	fi
	@[ -e $(BUILD)/tarmelipdv.jpg ] || cp packaging/tarmelipdv.jpg $(BUILD)/tarmelipdv.jpg

run: demo
	@$(BUILD)/tarmelipdv

# Os testes "servidor" rodam quando há um Firebird em 127.0.0.1 (scripts/servidor-teste start;
# o .ci/run sobe um).
test: build
	@$(MAKE) --no-print-directory roda-testes

# Só roda o que já está compilado: o .ci/run a chama de novo com o relógio do sistema adiantado.
roda-testes:
	@cd $(BUILD) && ctest -LE servidor --output-on-failure -j2
	@if scripts/servidor-teste status; then \
	    cd $(BUILD) && ctest -L servidor --output-on-failure; \
	else \
	    echo "Firebird fora do ar em 127.0.0.1: testes 'servidor' não rodados (scripts/servidor-teste start)"; \
	fi

# As medidas numa compilação própria, com os contadores da camada Firebird ligados (PDV_MEDIDAS):
# o programa da loja não conta nada. Os bancos de medida (1 000, 100 000 e 1 000 000 de produtos)
# ficam em /tmp/pdv-bench e são criados na primeira vez.
MEDIDAS := $(BUILD)/medidas
bench: deps
	@cmake -S . -B $(MEDIDAS) -G Ninja -DPDV_MEDIDAS=ON > /dev/null
	@cmake --build $(MEDIDAS) --target pdv-bench-firebird pdv-bench-registro pdv-bench-pesquisa pdv-bench-fechamento pdv-bench-abertura pdv-bench-impressora ecfemulador tarmelipdv
	@$(MEDIDAS)/bench/pdv-bench-firebird
	@$(MEDIDAS)/bench/pdv-bench-registro
	@$(MEDIDAS)/bench/pdv-bench-pesquisa
	@$(MEDIDAS)/bench/pdv-bench-fechamento
	@$(MEDIDAS)/bench/pdv-bench-abertura
	@$(MEDIDAS)/bench/pdv-bench-impressora

# O pacote: /opt/tarmelipdv, os lançadores, o atalho e a sessão de quiosque (packaging/).
deb: build
	@cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/tarmelipdv_*.deb

# As telas do README, nos dois tamanhos de terminal (scripts/capturas LARGURAxALTURA).
capturas: build
	@scripts/capturas 1024x768
	@scripts/capturas 1366x768

clean:
	rm -rf $(BUILD)
