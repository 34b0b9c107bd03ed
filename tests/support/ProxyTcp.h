#pragma once

// Um proxy TCP entre o caixa e o servidor Firebird, numa linha de execução própria (o teste fica
// parado dentro das chamadas ao banco): cortar fecha as conexões abertas e recusa as novas, como a
// rede da loja caindo; restaurar volta a aceitar na mesma porta.
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>

namespace teste
{

class TrabalhoDoProxy;

class ProxyTcp
{
public:
    ProxyTcp(const QString& hostDestino, quint16 portaDestino);
    ~ProxyTcp();
    ProxyTcp(const ProxyTcp&) = delete;
    ProxyTcp& operator=(const ProxyTcp&) = delete;

    quint16 porta() const { return m_porta; }
    void corta();
    void restaura();
    // As idas e voltas vistas até agora: cada vez que o cliente volta a mandar depois de o
    // servidor ter respondido (pedidos que vão juntos num pacote contam uma vez).
    long long idasEVoltas() const { return m_idasEVoltas.load(); }
    // A distância do servidor: o que o cliente manda espera `ms` antes de seguir (cada ida e
    // volta fica `ms` mais longa, como por uma VPN); 0, sem atraso.
    void defineAtraso(int ms) { m_atrasoMs = ms; }

private:
    std::atomic<long long> m_idasEVoltas{0}; // antes do trabalho, que a usa
    std::atomic<int> m_atrasoMs{0};
    QThread m_linha;
    TrabalhoDoProxy* m_trabalho; // vive na linha do proxy
    quint16 m_porta = 0;
};

} // namespace teste
