#pragma once

// Uma impressora emulada nova por teste (pasta temporária em ECF_EMULADOR_DIR) e a biblioteca do
// fabricante emulada carregada como o caixa a carrega.
#include "BibliotecaBematech.h"
#include "MomentoTeste.h"
#include "Motor.h"

#include <QTemporaryDir>
#include <memory>

namespace teste
{

class ImpressoraEmulada
{
public:
    ImpressoraEmulada()
    {
        qputenv("ECF_EMULADOR_DIR", pasta.path().toUtf8());
        motor = std::make_unique<ecf::Motor>(pasta.path());
        motor->ajustaRelogio(Agora());
        motor->programaAliquota("18,00", 0);
        motor->programaAliquota("12,00", 0);
        biblioteca = std::make_unique<BibliotecaBematech>(QStringLiteral(PDV_BIBLIOTECA_ECF));
    }
    ~ImpressoraEmulada() { qunsetenv("ECF_EMULADOR_DIR"); }

    void falha(int chamadas, int codigo, const QString& funcao = QString())
    {
        ecf::Falhas f = motor->falhas();
        f.chamadas = chamadas;
        f.codigo = codigo;
        f.funcao = funcao;
        motor->defineFalhas(f);
    }

    QTemporaryDir pasta;
    std::unique_ptr<ecf::Motor> motor;
    std::unique_ptr<BibliotecaBematech> biblioteca;
};

} // namespace teste
