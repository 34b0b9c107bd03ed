#include "ChaveDeAcesso.h"

#include <stdexcept>

namespace
{

QString comZeros(long long valor, int largura)
{
    return QStringLiteral("%1").arg(valor, largura, 10, QLatin1Char('0'));
}

bool soDigitos(const QString& s)
{
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

bool CodigoNumericoRecusado(int codigo, int numeroDaNota)
{
    if (codigo == numeroDaNota)
        return true;
    const QString s = comZeros(codigo, 8);
    if (s.count(s.at(0)) == s.size())
        return true;
    // A lista da rejeição 897 tem as dez sequências crescentes que dão a volta no 9
    // (01234567 ... 90123456); 87654321 não está nela, mas é tão previsível quanto.
    bool crescente = true;
    for (int i = 1; i < s.size() && crescente; ++i)
        crescente = s.at(i).digitValue() == (s.at(i - 1).digitValue() + 1) % 10;
    return crescente || s == QLatin1String("87654321");
}

int DigitoDaChave(const QString& digitos)
{
    int soma = 0;
    int peso = 2;
    for (int i = digitos.size() - 1; i >= 0; --i) {
        soma += digitos.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

QString MontaChave(const PartesDaChave& p)
{
    auto falha = [](const char* o_que) {
        throw std::invalid_argument(std::string("chave de acesso: ") + o_que);
    };
    if (p.codigoUf < 11 || p.codigoUf > 53)
        falha("código da UF fora da tabela do IBGE");
    if (!p.emissao.isValid())
        falha("sem data de emissão");
    if (p.cnpj.size() != 14 || !soDigitos(p.cnpj))
        falha("o CNPJ precisa de 14 dígitos");
    if (p.serie < 0 || p.serie > 999)
        falha("série fora de 0 a 999");
    if (p.numero < 1 || p.numero > 999999999)
        falha("número fora de 1 a 999999999");
    if (p.tipoEmissao < 1 || p.tipoEmissao > 9)
        falha("tipo de emissão fora de 1 a 9");
    if (p.codigoNumerico < 0 || p.codigoNumerico > 99999999)
        falha("código numérico com mais de 8 dígitos");
    const QString semDigito = comZeros(p.codigoUf, 2) + p.emissao.toString(QStringLiteral("yyMM")) +
                              p.cnpj + comZeros(p.modelo, 2) + comZeros(p.serie, 3) +
                              comZeros(p.numero, 9) + QString::number(p.tipoEmissao) +
                              comZeros(p.codigoNumerico, 8);
    return semDigito + QString::number(DigitoDaChave(semDigito));
}

bool ChaveValida(const QString& chave)
{
    return chave.size() == 44 && soDigitos(chave) &&
           DigitoDaChave(chave.left(43)) == chave.at(43).digitValue();
}

int CodigoDaUf(const QString& uf)
{
    static const struct {
        const char* sigla;
        int codigo;
    } tabela[] = {{"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16},
                  {"TO", 17}, {"MA", 21}, {"PI", 22}, {"CE", 23}, {"RN", 24}, {"PB", 25},
                  {"PE", 26}, {"AL", 27}, {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32},
                  {"RJ", 33}, {"SP", 35}, {"PR", 41}, {"SC", 42}, {"RS", 43}, {"MS", 50},
                  {"MT", 51}, {"GO", 52}, {"DF", 53}};
    for (const auto& linha : tabela)
        if (uf.compare(QLatin1String(linha.sigla), Qt::CaseInsensitive) == 0)
            return linha.codigo;
    return 0;
}

int SorteiaCodigoNumerico(int numeroDaNota, const std::function<uint32_t()>& sorteio)
{
    // Poucas voltas bastam: a chance de cair num código recusado é de uns 12 em 100 milhões.
    for (int tentativa = 0; tentativa < 1000; ++tentativa) {
        const int codigo = static_cast<int>(sorteio() % 100000000u);
        if (!CodigoNumericoRecusado(codigo, numeroDaNota))
            return codigo;
    }
    throw std::runtime_error("o sorteio do código numérico da NFC-e não varia");
}
