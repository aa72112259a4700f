#pragma once
// The splash shown while the program starts: a borderless stay-on-top picture with the program
// caption, closed by its own timer.  The start-up creates it with Mostrar_Splash and frees it
// with Liberar_Splash at the end; Esperar_Splash lets it finish its time.

#include <QWidget>
#include <memory>

class QTimer;

namespace Ui {
class TFormSplash;
}

namespace vandolin {

class TFormSplash : public QWidget
{
    Q_OBJECT

public:
    static constexpr int IntervaloPorDefecto = 3000; // ms the splash stays after being shown
    static constexpr int MsRonda = 250;              // one round of Esperar

    explicit TFormSplash(QWidget *padre = nullptr);
    ~TFormSplash() override;

    // Sets the title, centres the window on the primary monitor, shows and paints it at once.
    void Mostrar(const QString &titulo);
    // While visible: at most interval / 250 rounds of handling pending events and sleeping
    // 250 ms; hidden when still visible after the last round.
    void Esperar();

    int Intervalo() const;
    void Fijar_Intervalo(int ms);

protected:
    void showEvent(QShowEvent *evento) override;

private:
    std::unique_ptr<Ui::TFormSplash> ui;
    QTimer *m_temporizador = nullptr;
};

// Shows the splash with a title (created on the first call).
TFormSplash *Mostrar_Splash(const QString &titulo);
// Waits for the splash to close (see TFormSplash::Esperar); returns at once when none is shown.
void Esperar_Splash();
// The splash, or null when it has not been created or has been freed.
TFormSplash *Splash_Actual();
// Frees the splash (at the end of the program).
void Liberar_Splash();

} // namespace vandolin
