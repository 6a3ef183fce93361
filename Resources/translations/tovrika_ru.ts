<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>AppDelegate</name>
    <message>
        <source>Left half</source>
        <translation>Левая половина</translation>
    </message>
    <message>
        <source>Right half</source>
        <translation>Правая половина</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Развернуть</translation>
    </message>
    <message>
        <source>Centre</source>
        <translation>По центру</translation>
    </message>
    <message>
        <source>Top-left quarter</source>
        <translation>Верхняя левая четверть</translation>
    </message>
    <message>
        <source>Top-right quarter</source>
        <translation>Верхняя правая четверть</translation>
    </message>
    <message>
        <source>Bottom-left quarter</source>
        <translation>Нижняя левая четверть</translation>
    </message>
    <message>
        <source>Bottom-right quarter</source>
        <translation>Нижняя правая четверть</translation>
    </message>
    <message>
        <source>Auto-switch ON</source>
        <translation>Автопереключение ВКЛ</translation>
    </message>
    <message>
        <source>Auto-switch OFF</source>
        <translation>Автопереключение ВЫКЛ</translation>
    </message>
    <message>
        <source>/команда — auto-translate slash command to English</source>
        <translation>/команда — автоперевод команды после косой черты на английский</translation>
    </message>
    <message>
        <source>Alt+Shift+S — area screenshot to clipboard</source>
        <translation>Alt+Shift+S — снимок области в буфер обмена</translation>
    </message>
    <message>
        <source>Ctrl+Super+V — record screen region video</source>
        <translation>Ctrl+Super+V — запись видео области экрана</translation>
    </message>
    <message>
        <source>Ctrl+Super+R — toggle audio recording</source>
        <translation>Ctrl+Super+R — вкл./выкл. запись звука</translation>
    </message>
    <message>
        <source>Ctrl+Super+S — toggle keep-awake</source>
        <translation>Ctrl+Super+S — вкл./выкл. режим без сна</translation>
    </message>
    <message>
        <source>Ctrl+Super+← / → / ↑ / ↓ — snap window: left / right / max / centre</source>
        <translation>Ctrl+Super+← / → / ↑ / ↓ — окно: влево / вправо / развернуть / по центру</translation>
    </message>
    <message>
        <source>Ctrl+Super+1 / 2 / 3 / 4 — snap window: TL / TR / BL / BR quarter</source>
        <translation>Ctrl+Super+1 / 2 / 3 / 4 — окно в четверть: ВЛ / ВП / НЛ / НП</translation>
    </message>
    <message>
        <source>Super+V / Alt+Super+V — paste clipboard as file in file manager</source>
        <translation>Super+V / Alt+Super+V — вставить буфер обмена как файл в файловом менеджере</translation>
    </message>
    <message>
        <source>Snap window</source>
        <translation>Расположить окно</translation>
    </message>
    <message>
        <source>Hotkeys</source>
        <translation>Горячие клавиши</translation>
    </message>
    <message>
        <source>Open Accessibility Settings…</source>
        <translation>Открыть настройки универсального доступа…</translation>
    </message>
    <message>
        <source>Help &amp; About…</source>
        <translation>Справка и о программе…</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>Проверить обновления…</translation>
    </message>
    <message>
        <source>Restart Tovrika</source>
        <translation>Перезапустить Tovrika</translation>
    </message>
    <message>
        <source>Quit Tovrika</source>
        <translation>Завершить Tovrika</translation>
    </message>
    <message>
        <source>Tovrika</source>
        <translation>Tovrika</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Настройки…</translation>
    </message>
    <message>
        <source>Capture screen area to clipboard (Alt+Shift+S)</source>
        <translation>Снимок области экрана в буфер (Alt+Shift+S)</translation>
    </message>
    <message>
        <source>Record full-screen video</source>
        <translation>Записать видео всего экрана</translation>
    </message>
    <message>
        <source>Built-in screen / window / area recording (Ctrl+Super+V)</source>
        <translation>Встроенная запись экрана / окна / области (Ctrl+Super+V)</translation>
    </message>
    <message>
        <source>Record audio (Ctrl+Super+R)</source>
        <translation>Записать звук (Ctrl+Super+R)</translation>
    </message>
    <message>
        <source>Create web app from URL…</source>
        <translation>Создать веб-приложение по адресу…</translation>
    </message>
    <message>
        <source>Clipboard history…</source>
        <translation>История буфера обмена…</translation>
    </message>
    <message>
        <source>Recording — click to stop</source>
        <translation>Идёт запись — нажмите, чтобы остановить</translation>
    </message>
    <message>
        <source>Stop audio recording</source>
        <translation>Остановить запись звука</translation>
    </message>
</context>
<context>
    <name>AudioRecorder</name>
    <message>
        <source>No microphone is connected, so nothing is recorded.</source>
        <translation>Микрофон не подключён, поэтому запись не идёт.</translation>
    </message>
    <message>
        <source>The recording could not start: %1.</source>
        <translation>Запись не началась: %1.</translation>
    </message>
</context>
<context>
    <name>Builtins</name>
    <message>
        <source>degree at most %1</source>
        <translation>степень не больше %1</translation>
    </message>
    <message>
        <source>⚠ the roots could not be found</source>
        <translation>⚠ не удалось найти корни</translation>
    </message>
    <message>
        <source> (%1 complex conjugate pairs not resolved)</source>
        <translation> (%1 комплексно-сопряжённых пар не разрешено)</translation>
    </message>
    <message>
        <source>⚠ polyfit — an even count of x,y and the degree as the last argument</source>
        <translation>⚠ polyfit — чётное число x,y плюс степень последним аргументом</translation>
    </message>
    <message>
        <source>⚠ polyfit — the degree must be less than the number of points</source>
        <translation>⚠ polyfit — степень должна быть меньше числа точек</translation>
    </message>
    <message>
        <source>⚠ the coefficients could not be found (are the points collinear?)</source>
        <translation>⚠ не удалось найти коэффициенты (точки коллинеарны?)</translation>
    </message>
    <message>
        <source>|a| and |b| at most 2^53</source>
        <translation>|a| и |b| не больше 2^53</translation>
    </message>
    <message>
        <source>gcd = </source>
        <translation>НОД = </translation>
    </message>
    <message>
        <source>lcm = </source>
        <translation>НОК = </translation>
    </message>
    <message>
        <source>n at most %1</source>
        <translation>n не больше %1</translation>
    </message>
    <message>
        <source>⚠ pow(base, exponent)</source>
        <translation>⚠ pow(основание, степень)</translation>
    </message>
    <message>
        <source>⚠ logb(number, base)</source>
        <translation>⚠ logb(число, основание)</translation>
    </message>
    <message>
        <source>⚠ nroot(number, degree)</source>
        <translation>⚠ nroot(число, степень)</translation>
    </message>
    <message>
        <source>⚠ npv(rate, flow, flow, …)</source>
        <translation>⚠ npv(ставка, поток, поток, …)</translation>
    </message>
    <message>
        <source>⚠ csolve(a,b,c) — a ≠ 0, roots of ax²+bx+c=0</source>
        <translation>⚠ csolve(a,b,c) — a ≠ 0, корни ax²+bx+c=0</translation>
    </message>
    <message>
        <source>⚠ cpow(Re_base, Im_base, Re_exp, Im_exp)</source>
        <translation>⚠ cpow(Re_осн, Im_осн, Re_показ, Im_показ)</translation>
    </message>
    <message>
        <source>⚠ roots([c0,…,cn]) — leading coefficient ≠ 0</source>
        <translation>⚠ roots([c0,…,cn]) — старший коэффициент ≠ 0</translation>
    </message>
    <message>
        <source>⚠ polyfit(x1,y1,…,xn,yn, degree)</source>
        <translation>⚠ polyfit(x1,y1,…,xn,yn, степень)</translation>
    </message>
    <message>
        <source>⚠ the range is too large</source>
        <translation>⚠ слишком большой диапазон</translation>
    </message>
    <message>
        <source>bounds at most 10^15 in magnitude</source>
        <translation>границы по модулю не больше 10^15</translation>
    </message>
    <message>
        <source>number of terms at most %1</source>
        <translation>число членов не больше %1</translation>
    </message>
    <message>
        <source>Σ1/n^%1 converges (p = %1 &gt; 1)</source>
        <translation>Σ1/n^%1 сходится (p = %1 &gt; 1)</translation>
    </message>
    <message>
        <source>Σ1/n^%1 diverges (p = %1 ≤ 1)</source>
        <translation>Σ1/n^%1 расходится (p = %1 ≤ 1)</translation>
    </message>
    <message>
        <source>number of steps at most %1</source>
        <translation>число шагов не больше %1</translation>
    </message>
    <message>
        <source>⚠ the right-hand side could not be evaluated</source>
        <translation>⚠ не удалось вычислить правую часть</translation>
    </message>
    <message>
        <source>number of equations at most %1</source>
        <translation>число уравнений не больше %1</translation>
    </message>
    <message>
        <source>⚠ nlsolve — the initial guesses must be numbers</source>
        <translation>⚠ nlsolve — начальные приближения должны быть числами</translation>
    </message>
    <message>
        <source>⚠ Newton's method did not converge — try another initial guess</source>
        <translation>⚠ метод Ньютона не сошёлся — попробуйте другое начальное приближение</translation>
    </message>
    <message>
        <source>d/dx %1  at x = %2 = %3</source>
        <translation>d/dx %1  при x = %2 = %3</translation>
    </message>
    <message>
        <source>⚠ the limits from the left and from the right differ — there is no limit</source>
        <translation>⚠ пределы слева и справа различаются — предела нет</translation>
    </message>
    <message>
        <source>inconclusive</source>
        <translation>неопределённо</translation>
    </message>
    <message>
        <source>converges</source>
        <translation>сходится</translation>
    </message>
    <message>
        <source>diverges</source>
        <translation>расходится</translation>
    </message>
    <message>
        <source>⚠ taylor — n from 0 to 6 (numerical differentiation loses precision at higher orders)</source>
        <translation>⚠ taylor — n от 0 до 6 (численное дифференцирование теряет точность на большем порядке)</translation>
    </message>
    <message>
        <source>⚠ no root found on [%1; %2] (no change of sign)</source>
        <translation>⚠ на [%1; %2] корень не найден (нет смены знака)</translation>
    </message>
    <message>
        <source>⚠ no root found on [%1; %2] (the sign changes at a discontinuity)</source>
        <translation>⚠ на [%1; %2] корень не найден (знак меняется на разрыве)</translation>
    </message>
    <message>
        <source>%1 = 0  at x = %2</source>
        <translation>%1 = 0  при x = %2</translation>
    </message>
    <message>
        <source>arc length = </source>
        <translation>длина дуги = </translation>
    </message>
    <message>
        <source>  (the terms decrease — the series looks convergent)</source>
        <translation>  (члены убывают — ряд похож на сходящийся)</translation>
    </message>
    <message>
        <source>⚠ integrate(expression, from, to)</source>
        <translation>⚠ integrate(выражение, от, до)</translation>
    </message>
    <message>
        <source>⚠ diff(expression, point)</source>
        <translation>⚠ diff(выражение, точка)</translation>
    </message>
    <message>
        <source>⚠ limit(expression, point)</source>
        <translation>⚠ limit(выражение, точка)</translation>
    </message>
    <message>
        <source>⚠ solve(expression, from, to)</source>
        <translation>⚠ solve(выражение, от, до)</translation>
    </message>
    <message>
        <source>⚠ sum(expression, from, to)</source>
        <translation>⚠ sum(выражение, от, до)</translation>
    </message>
    <message>
        <source>⚠ prod(expression, from, to)</source>
        <translation>⚠ prod(выражение, от, до)</translation>
    </message>
    <message>
        <source>⚠ arclen(expression, from, to)</source>
        <translation>⚠ arclen(выражение, от, до)</translation>
    </message>
    <message>
        <source>⚠ %1(expression in n, from, to)</source>
        <translation>⚠ %1(выражение от n, от, до)</translation>
    </message>
    <message>
        <source>⚠ ratiotest(expression in x, n0)</source>
        <translation>⚠ ratiotest(выражение от x, n0)</translation>
    </message>
    <message>
        <source>⚠ pseriestest(p) — the series Σ1/n^p</source>
        <translation>⚠ pseriestest(p) — ряд Σ1/n^p</translation>
    </message>
    <message>
        <source>⚠ taylor(expression, x0, n)</source>
        <translation>⚠ taylor(выражение, x0, n)</translation>
    </message>
    <message>
        <source>⚠ ode(expression in x and y, x0, y0, x1)</source>
        <translation>⚠ ode(выражение от x и y, x0, y0, x1)</translation>
    </message>
    <message>
        <source>⚠ nlsolve(expr1,…,exprN, x1_0,…,xN_0) — N equations and N initial guesses</source>
        <translation>⚠ nlsolve(выр1,…,вырN, x1_0,…,xN_0) — N уравнений и N начальных приближений</translation>
    </message>
    <message>
        <source>mean = </source>
        <translation>среднее = </translation>
    </message>
    <message>
        <source>median = </source>
        <translation>медиана = </translation>
    </message>
    <message>
        <source>variance = </source>
        <translation>дисперсия = </translation>
    </message>
    <message>
        <source>range = </source>
        <translation>размах = </translation>
    </message>
    <message>
        <source>⚠ a series without spread</source>
        <translation>⚠ ряд без разброса</translation>
    </message>
    <message>
        <source>⚠ the probabilities must sum to 1 (now %1)</source>
        <translation>⚠ вероятности должны суммироваться в 1 (сейчас %1)</translation>
    </message>
    <message>
        <source>k at most %1 for a non-integer n</source>
        <translation>k не больше %1 при нецелом n</translation>
    </message>
    <message>
        <source>⚠ the quantile could not be found</source>
        <translation>⚠ не удалось найти квантиль</translation>
    </message>
    <message>
        <source>⚠ %1(number, number, …)</source>
        <translation>⚠ %1(число, число, …)</translation>
    </message>
    <message>
        <source>⚠ %1(x1,…,xn, y1,…,yn) — two series of equal length</source>
        <translation>⚠ %1(x1,…,xn, y1,…,yn) — два ряда одинаковой длины</translation>
    </message>
    <message>
        <source>⚠ %1(n, k, p) — trials, successes, probability</source>
        <translation>⚠ %1(n, k, p) — испытаний, успехов, вероятность</translation>
    </message>
    <message>
        <source>⚠ expect(x1,p1,x2,p2,…) — pairs “value, probability”</source>
        <translation>⚠ expect(x1,p1,x2,p2,…) — пары «значение, вероятность»</translation>
    </message>
    <message>
        <source>⚠ cross — three-dimensional vectors only</source>
        <translation>⚠ cross — только для трёхмерных векторов</translation>
    </message>
    <message>
        <source>⚠ zero vector</source>
        <translation>⚠ нулевой вектор</translation>
    </message>
    <message>
        <source>angle = %1 rad = %2°</source>
        <translation>угол = %1 рад = %2°</translation>
    </message>
    <message>
        <source>⚠ det([...]) — a square matrix</source>
        <translation>⚠ det([...]) — квадратная матрица</translation>
    </message>
    <message>
        <source>⚠ det — 4 numbers (2×2), 9 (3×3) by rows, or [1,2;3,4] of any size</source>
        <translation>⚠ det — 4 числа (2×2), 9 (3×3) по строкам, или [1,2;3,4] любого размера</translation>
    </message>
    <message>
        <source>⚠ the determinant is zero — there is no inverse</source>
        <translation>⚠ определитель равен нулю — обратной матрицы нет</translation>
    </message>
    <message>
        <source>⚠ inv([...]) — a square matrix</source>
        <translation>⚠ inv([...]) — квадратная матрица</translation>
    </message>
    <message>
        <source>matrix at most %1 × %1</source>
        <translation>матрица не больше %1 × %1</translation>
    </message>
    <message>
        <source>number of cells at most %1</source>
        <translation>число ячеек не больше %1</translation>
    </message>
    <message>
        <source>number of points at most %1</source>
        <translation>число точек не больше %1</translation>
    </message>
    <message>
        <source>⚠ linsolve — b must be a vector</source>
        <translation>⚠ linsolve — b должен быть вектором</translation>
    </message>
    <message>
        <source>⚠ the system is singular, or the sizes of A and b do not agree</source>
        <translation>⚠ система вырождена, или размеры A и b не согласованы</translation>
    </message>
    <message>
        <source>⚠ the system is singular: no solution or infinitely many</source>
        <translation>⚠ система вырождена: решения нет или их бесконечно много</translation>
    </message>
    <message>
        <source>⚠ the system is singular</source>
        <translation>⚠ система вырождена</translation>
    </message>
    <message>
        <source>⚠ linsolve — 6 numbers (2 equations), 12 (3 equations), by rows, or linsolve([A],[b]) of any size</source>
        <translation>⚠ linsolve — 6 чисел (2 уравнения), 12 (3 уравнения), по строкам, или linsolve([A],[b]) любого размера</translation>
    </message>
    <message>
        <source>⚠ %1(a1,…,an, b1,…,bn) — two vectors of equal length</source>
        <translation>⚠ %1(a1,…,an, b1,…,bn) —два вектора одинаковой длины</translation>
    </message>
    <message>
        <source>⚠ %1(n) or %1(m,n)</source>
        <translation>⚠ %1(n) или %1(m,n)</translation>
    </message>
    <message>
        <source>⚠ det(a,b,c,d), det(9 numbers) or det([1,2;3,4])</source>
        <translation>⚠ det(a,b,c,d), det(9 чисел) или det([1,2;3,4])</translation>
    </message>
    <message>
        <source>⚠ inv(a,b,c,d) — a 2×2 matrix by rows, or inv([...]) of any size</source>
        <translation>⚠ inv(a,b,c,d) — матрица 2×2 по строкам, или inv([...]) любого размера</translation>
    </message>
    <message>
        <source>⚠ trace([...]) — a square matrix</source>
        <translation>⚠ trace([...]) — квадратная матрица</translation>
    </message>
    <message>
        <source>⚠ matmul([...], [...]) — matching sizes</source>
        <translation>⚠ matmul([...], [...]) — согласованные размеры</translation>
    </message>
    <message>
        <source>⚠ linspace(from, to, points ≥ 2)</source>
        <translation>⚠ linspace(от, до, число_точек ≥ 2)</translation>
    </message>
    <message>
        <source>⚠ linsolve(a11,a12,b1, a21,a22,b2) or linsolve([A], [b])</source>
        <translation>⚠ linsolve(a11,a12,b1, a21,a22,b2) или linsolve([A], [b])</translation>
    </message>
    <message>
        <source>⚠ eigsym([...]) — a symmetric square matrix</source>
        <translation>⚠ eigsym([...]) — симметричная квадратная матрица</translation>
    </message>
    <message>
        <source>⚠ eigsymvec([...]) — a symmetric square matrix</source>
        <translation>⚠ eigsymvec([...]) — симметричная квадратная матрица</translation>
    </message>
    <message>
        <source>⚠ eig([...]) — a square matrix</source>
        <translation>⚠ eig([...]) — квадратная матрица</translation>
    </message>
    <message>
        <source>⚠ eigvec([...]) — a square matrix</source>
        <translation>⚠ eigvec([...]) — квадратная матрица</translation>
    </message>
</context>
<context>
    <name>CalcMode</name>
    <message>
        <source>Simple</source>
        <translation>Простой</translation>
    </message>
    <message>
        <source>Engineering</source>
        <translation>Инженерный</translation>
    </message>
    <message>
        <source>Programmer</source>
        <translation>Программист</translation>
    </message>
    <message>
        <source>MAT LAB</source>
        <comment>имя режима, не переводится</comment>
        <translation>MAT LAB</translation>
    </message>
    <message>
        <source>Shell</source>
        <comment>обычная системная консоль</comment>
        <translation>Терминал</translation>
    </message>
    <message>
        <source>Graph</source>
        <translation>График</translation>
    </message>
    <message>
        <source>Dates</source>
        <translation>Даты</translation>
    </message>
    <message>
        <source>Units</source>
        <translation>Единицы</translation>
    </message>
    <message>
        <source>Currency</source>
        <translation>Валюты</translation>
    </message>
    <message>
        <source>Accounting</source>
        <translation>Бухгалтерия</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Цвет</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>Таблица</translation>
    </message>
    <message>
        <source>XML/JSON</source>
        <translation>XML/JSON</translation>
    </message>
    <message>
        <source>Matrices</source>
        <translation>Матрицы</translation>
    </message>
</context>
<context>
    <name>CalcTheme</name>
    <message>
        <source>Theme: as in system</source>
        <translation>Тема: как в системе</translation>
    </message>
    <message>
        <source>Theme: light</source>
        <translation>Тема: светлая</translation>
    </message>
    <message>
        <source>Theme: dark</source>
        <translation>Тема: тёмная</translation>
    </message>
</context>
<context>
    <name>CalculationHistory</name>
    <message>
        <source>Calculator history</source>
        <translation>История вычислений</translation>
    </message>
    <message>
        <source>Expression</source>
        <translation>Выражение</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Результат</translation>
    </message>
</context>
<context>
    <name>CalculatorAppDelegate</name>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Скрыть</translation>
    </message>
    <message>
        <source>Hide Others</source>
        <translation>Скрыть остальные</translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>Показать все</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Завершить</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>New Window</source>
        <translation>Новое окно</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Правка</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Повторить</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Вырезать</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Вставить</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Выбрать все</translation>
    </message>
</context>
<context>
    <name>ColorCatalog</name>
    <message>
        <source>Web colors (CSS)</source>
        <translation>Веб-цвета (CSS)</translation>
    </message>
    <message>
        <source>Material Design</source>
        <translation>Material Design</translation>
    </message>
</context>
<context>
    <name>ColorMode</name>
    <message>
        <source>Pick from screen</source>
        <translation>Взять с экрана</translation>
    </message>
    <message>
        <source>Palette…</source>
        <translation>Палитра…</translation>
    </message>
    <message>
        <source>Copy HEX</source>
        <translation>Копировать HEX</translation>
    </message>
    <message>
        <source>Copy RGB</source>
        <translation>Копировать RGB</translation>
    </message>
    <message>
        <source>Search by name or HEX</source>
        <translation>Поиск по имени или HEX</translation>
    </message>
    <message>
        <source>Import a color book…</source>
        <translation>Импорт цветовой книги…</translation>
    </message>
    <message>
        <source>Nearest:</source>
        <translation>Ближайший:</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Память</translation>
    </message>
    <message>
        <source>Load palette…</source>
        <translation>Загрузить палитру…</translation>
    </message>
    <message>
        <source>Save palette…</source>
        <translation>Сохранить палитру…</translation>
    </message>
    <message>
        <source>Save color</source>
        <translation>Запомнить цвет</translation>
    </message>
    <message>
        <source>Clear memory</source>
        <translation>Очистить память</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>Цвета</translation>
    </message>
    <message>
        <source>Extension .md saves a readable table, any other saves JSON</source>
        <translation>Расширение .md сохраняет читаемую таблицу, любое другое — JSON</translation>
    </message>
    <message>
        <source>No colors found in the file</source>
        <translation>В файле не найдено цветов</translation>
    </message>
    <message>
        <source>Load palette</source>
        <translation>Загрузка палитры</translation>
    </message>
    <message>
        <source>The current palette is not empty. Replace it or add the loaded colors?</source>
        <translation>Текущая палитра не пуста. Заменить её или добавить загруженные цвета?</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Заменить</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>A color book: Adobe .acb/.ase, or «name,#RRGGBB» per line, or JSON.</source>
        <translation>Цветовая книга: Adobe .acb/.ase, или «имя,#RRGGBB» в каждой строке, или JSON.</translation>
    </message>
    <message>
        <source>Could not read the color book</source>
        <translation>Не удалось прочитать цветовую книгу</translation>
    </message>
    <message>
        <source>Expected «name,#RRGGBB» per line, or JSON with name/hex fields.</source>
        <translation>Ожидается «имя,#RRGGBB» в каждой строке или JSON с полями name/hex.</translation>
    </message>
</context>
<context>
    <name>ColorPalette</name>
    <message>
        <source>Color palette</source>
        <translation>Цветовая палитра</translation>
    </message>
</context>
<context>
    <name>CommandHelp</name>
    <message>
        <source>assign a variable</source>
        <translation>присвоить значение переменной</translation>
    </message>
    <message>
        <source>use a variable in an expression</source>
        <translation>использовать переменную в выражении</translation>
    </message>
    <message>
        <source>define a function of x</source>
        <translation>определить функцию от x</translation>
    </message>
    <message>
        <source>draw a graph in the log and open the window</source>
        <translation>построить график в журнале и открыть окно</translation>
    </message>
    <message>
        <source>LaTeX source of the expression (also: latex x^2/3)</source>
        <translation>исходный LaTeX выражения (также: latex x^2/3)</translation>
    </message>
    <message>
        <source>dot product of two vectors</source>
        <translation>скалярное произведение двух векторов</translation>
    </message>
    <message>
        <source>cross product of two 3D vectors</source>
        <translation>векторное произведение двух трёхмерных векторов</translation>
    </message>
    <message>
        <source>length of a vector</source>
        <translation>длина вектора</translation>
    </message>
    <message>
        <source>angle between two vectors</source>
        <translation>угол между двумя векторами</translation>
    </message>
    <message>
        <source>determinant: 4 numbers (2×2) or 9 (3×3)</source>
        <translation>определитель: 4 числа (2×2) или 9 (3×3)</translation>
    </message>
    <message>
        <source>inverse of a 2×2 matrix</source>
        <translation>обратная матрица 2×2</translation>
    </message>
    <message>
        <source>system of equations: 6 numbers (2×2) or 12 (3×3)</source>
        <translation>система уравнений: 6 чисел (2×2) или 12 (3×3)</translation>
    </message>
    <message>
        <source>Cauchy problem y&apos; = f(x,y), Runge–Kutta 4</source>
        <translation>задача Коши y&apos; = f(x,y), Рунге–Кутта 4</translation>
    </message>
    <message>
        <source>arc length of a curve</source>
        <translation>длина дуги кривой</translation>
    </message>
    <message>
        <source>sum of a series over n</source>
        <translation>сумма ряда по n</translation>
    </message>
    <message>
        <source>Fibonacci number</source>
        <translation>число Фибоначчи</translation>
    </message>
    <message>
        <source>harmonic number</source>
        <translation>гармоническое число</translation>
    </message>
    <message>
        <source>sum of a geometric progression</source>
        <translation>сумма геометрической прогрессии</translation>
    </message>
    <message>
        <source>sum of an arithmetic progression</source>
        <translation>сумма арифметической прогрессии</translation>
    </message>
    <message>
        <source>binomial probability</source>
        <translation>биномиальная вероятность</translation>
    </message>
    <message>
        <source>binomial cumulative probability</source>
        <translation>биномиальная функция распределения</translation>
    </message>
    <message>
        <source>Poisson probability</source>
        <translation>вероятность Пуассона</translation>
    </message>
    <message>
        <source>normal cumulative distribution</source>
        <translation>функция нормального распределения</translation>
    </message>
    <message>
        <source>normal probability density</source>
        <translation>плотность нормального распределения</translation>
    </message>
    <message>
        <source>exponential distribution</source>
        <translation>экспоненциальное распределение</translation>
    </message>
    <message>
        <source>Bayes formula P(A|B)</source>
        <translation>формула Байеса P(A|B)</translation>
    </message>
    <message>
        <source>covariance of two samples</source>
        <translation>ковариация двух выборок</translation>
    </message>
    <message>
        <source>correlation of two samples</source>
        <translation>корреляция двух выборок</translation>
    </message>
    <message>
        <source>3D surface as a heat map</source>
        <translation>трёхмерная поверхность в виде тепловой карты</translation>
    </message>
    <message>
        <source>plot of the normal distribution</source>
        <translation>график нормального распределения</translation>
    </message>
    <message>
        <source>bar chart of the binomial distribution</source>
        <translation>гистограмма биномиального распределения</translation>
    </message>
    <message>
        <source>bar chart of the Poisson distribution</source>
        <translation>гистограмма распределения Пуассона</translation>
    </message>
    <message>
        <source>list variables and functions</source>
        <translation>список переменных и функций</translation>
    </message>
    <message>
        <source>clear variables and functions</source>
        <translation>очистить переменные и функции</translation>
    </message>
    <message>
        <source>constant π</source>
        <translation>константа π</translation>
    </message>
    <message>
        <source>constant e</source>
        <translation>константа e</translation>
    </message>
    <message>
        <source>square root</source>
        <translation>квадратный корень</translation>
    </message>
    <message>
        <source>absolute value</source>
        <translation>модуль числа</translation>
    </message>
    <message>
        <source>exponential function</source>
        <translation>экспонента</translation>
    </message>
    <message>
        <source>natural logarithm</source>
        <translation>натуральный логарифм</translation>
    </message>
    <message>
        <source>decimal logarithm</source>
        <translation>десятичный логарифм</translation>
    </message>
    <message>
        <source>sine</source>
        <translation>синус</translation>
    </message>
    <message>
        <source>cosine</source>
        <translation>косинус</translation>
    </message>
    <message>
        <source>tangent</source>
        <translation>тангенс</translation>
    </message>
    <message>
        <source>arcsine</source>
        <translation>арксинус</translation>
    </message>
    <message>
        <source>arccosine</source>
        <translation>арккосинус</translation>
    </message>
    <message>
        <source>arctangent</source>
        <translation>арктангенс</translation>
    </message>
    <message>
        <source>hyperbolic sine</source>
        <translation>гиперболический синус</translation>
    </message>
    <message>
        <source>hyperbolic cosine</source>
        <translation>гиперболический косинус</translation>
    </message>
    <message>
        <source>hyperbolic tangent</source>
        <translation>гиперболический тангенс</translation>
    </message>
    <message>
        <source>round down</source>
        <translation>округление вниз</translation>
    </message>
    <message>
        <source>round up</source>
        <translation>округление вверх</translation>
    </message>
    <message>
        <source>round to the nearest integer</source>
        <translation>округление до ближайшего целого</translation>
    </message>
    <message>
        <source>implicit multiplication: 2x = 2*x</source>
        <translation>неявное умножение: 2x = 2*x</translation>
    </message>
    <message>
        <source>power</source>
        <translation>степень</translation>
    </message>
    <message>
        <source>definite integral (Simpson)</source>
        <translation>определённый интеграл (Симпсон)</translation>
    </message>
    <message>
        <source>derivative at a point</source>
        <translation>производная в точке</translation>
    </message>
    <message>
        <source>root on an interval (bisection)</source>
        <translation>корень на отрезке (бисекция)</translation>
    </message>
    <message>
        <source>sum over integer k</source>
        <translation>сумма по целому k</translation>
    </message>
    <message>
        <source>product over integer k</source>
        <translation>произведение по целому k</translation>
    </message>
    <message>
        <source>binary logarithm</source>
        <translation>двоичный логарифм</translation>
    </message>
    <message>
        <source>cube root</source>
        <translation>кубический корень</translation>
    </message>
    <message>
        <source>factorial (via gamma)</source>
        <translation>факториал (через гамму)</translation>
    </message>
    <message>
        <source>gamma function</source>
        <translation>гамма-функция</translation>
    </message>
    <message>
        <source>sign of a number</source>
        <translation>знак числа</translation>
    </message>
    <message>
        <source>integer part</source>
        <translation>целая часть</translation>
    </message>
    <message>
        <source>inverse hyperbolic sine</source>
        <translation>обратный гиперболический синус</translation>
    </message>
    <message>
        <source>inverse hyperbolic cosine</source>
        <translation>обратный гиперболический косинус</translation>
    </message>
    <message>
        <source>inverse hyperbolic tangent</source>
        <translation>обратный гиперболический тангенс</translation>
    </message>
    <message>
        <source>secant</source>
        <translation>секанс</translation>
    </message>
    <message>
        <source>cosecant</source>
        <translation>косеканс</translation>
    </message>
    <message>
        <source>cotangent</source>
        <translation>котангенс</translation>
    </message>
    <message>
        <source>radians to degrees</source>
        <translation>радианы в градусы</translation>
    </message>
    <message>
        <source>degrees to radians</source>
        <translation>градусы в радианы</translation>
    </message>
    <message>
        <source>power of a number</source>
        <translation>степень числа</translation>
    </message>
    <message>
        <source>logarithm to a base</source>
        <translation>логарифм по основанию</translation>
    </message>
    <message>
        <source>root of degree n</source>
        <translation>корень степени n</translation>
    </message>
    <message>
        <source>angle of the point (x, y)</source>
        <translation>угол точки (x, y)</translation>
    </message>
    <message>
        <source>hypotenuse</source>
        <translation>гипотенуза</translation>
    </message>
    <message>
        <source>remainder of a division</source>
        <translation>остаток от деления</translation>
    </message>
    <message>
        <source>greatest common divisor</source>
        <translation>наибольший общий делитель</translation>
    </message>
    <message>
        <source>least common multiple</source>
        <translation>наименьшее общее кратное</translation>
    </message>
    <message>
        <source>combinations</source>
        <translation>сочетания</translation>
    </message>
    <message>
        <source>permutations</source>
        <translation>размещения</translation>
    </message>
    <message>
        <source>limit at a point</source>
        <translation>предел в точке</translation>
    </message>
    <message>
        <source>net present value</source>
        <translation>чистая приведённая стоимость</translation>
    </message>
    <message>
        <source>arithmetic mean</source>
        <translation>среднее арифметическое</translation>
    </message>
    <message>
        <source>median</source>
        <translation>медиана</translation>
    </message>
    <message>
        <source>sample standard deviation</source>
        <translation>выборочное стандартное отклонение</translation>
    </message>
    <message>
        <source>sample variance</source>
        <translation>выборочная дисперсия</translation>
    </message>
    <message>
        <source>smallest value</source>
        <translation>наименьшее значение</translation>
    </message>
    <message>
        <source>largest value</source>
        <translation>наибольшее значение</translation>
    </message>
    <message>
        <source>range of values</source>
        <translation>размах значений</translation>
    </message>
    <message>
        <source>constant τ = 2π</source>
        <translation>константа τ = 2π</translation>
    </message>
    <message>
        <source>golden ratio φ</source>
        <translation>золотое сечение φ</translation>
    </message>
    <message>
        <source>speed of light, m/s</source>
        <translation>скорость света, м/с</translation>
    </message>
    <message>
        <source>standard gravity, m/s²</source>
        <translation>ускорение свободного падения, м/с²</translation>
    </message>
    <message>
        <source>Planck constant, J·s</source>
        <translation>постоянная Планка, Дж·с</translation>
    </message>
    <message>
        <source>reduced Planck constant, J·s</source>
        <translation>приведённая постоянная Планка, Дж·с</translation>
    </message>
    <message>
        <source>Avogadro constant, 1/mol</source>
        <translation>постоянная Авогадро, 1/моль</translation>
    </message>
    <message>
        <source>Boltzmann constant, J/K</source>
        <translation>постоянная Больцмана, Дж/К</translation>
    </message>
    <message>
        <source>gas constant, J/(mol·K)</source>
        <translation>газовая постоянная, Дж/(моль·К)</translation>
    </message>
    <message>
        <source>electronvolt, J</source>
        <translation>электронвольт, Дж</translation>
    </message>
    <message>
        <source>electron mass, kg</source>
        <translation>масса электрона, кг</translation>
    </message>
    <message>
        <source>proton mass, kg</source>
        <translation>масса протона, кг</translation>
    </message>
    <message>
        <source>gravitational constant</source>
        <translation>гравитационная постоянная</translation>
    </message>
    <message>
        <source>determinant of an N×N matrix</source>
        <translation>определитель матрицы N×N</translation>
    </message>
    <message>
        <source>inverse of an N×N matrix</source>
        <translation>обратная матрица N×N</translation>
    </message>
    <message>
        <source>rank of a matrix</source>
        <translation>ранг матрицы</translation>
    </message>
    <message>
        <source>trace of a matrix</source>
        <translation>след матрицы</translation>
    </message>
    <message>
        <source>transposed matrix</source>
        <translation>транспонированная матрица</translation>
    </message>
    <message>
        <source>product of two matrices</source>
        <translation>произведение двух матриц</translation>
    </message>
    <message>
        <source>solve a linear system A·x = b, any N×N</source>
        <translation>решить линейную систему A·x = b, любая N×N</translation>
    </message>
    <message>
        <source>matrix of zeros</source>
        <translation>матрица из нулей</translation>
    </message>
    <message>
        <source>matrix of ones</source>
        <translation>матрица из единиц</translation>
    </message>
    <message>
        <source>identity matrix</source>
        <translation>единичная матрица</translation>
    </message>
    <message>
        <source>evenly spaced numbers</source>
        <translation>равномерно распределённые числа</translation>
    </message>
    <message>
        <source>eigenvalues of a symmetric matrix</source>
        <translation>собственные значения симметричной матрицы</translation>
    </message>
    <message>
        <source>eigenvectors of a symmetric matrix</source>
        <translation>собственные векторы симметричной матрицы</translation>
    </message>
    <message>
        <source>eigenvalues of a matrix</source>
        <translation>собственные значения матрицы</translation>
    </message>
    <message>
        <source>eigenvectors of a matrix</source>
        <translation>собственные векторы матрицы</translation>
    </message>
    <message>
        <source>complex arithmetic — i or j is the imaginary unit</source>
        <translation>комплексная арифметика — i или j обозначает мнимую единицу</translation>
    </message>
    <message>
        <source>complex roots of a quadratic</source>
        <translation>комплексные корни квадратного уравнения</translation>
    </message>
    <message>
        <source>complex square root (Re, Im)</source>
        <translation>комплексный квадратный корень (Re, Im)</translation>
    </message>
    <message>
        <source>complex exponential (Re, Im)</source>
        <translation>комплексная экспонента (Re, Im)</translation>
    </message>
    <message>
        <source>complex logarithm (Re, Im)</source>
        <translation>комплексный логарифм (Re, Im)</translation>
    </message>
    <message>
        <source>complex power (Re,Im base, Re,Im exponent)</source>
        <translation>комплексная степень (Re,Im основания, Re,Im показателя)</translation>
    </message>
    <message>
        <source>nonlinear system (Newton&apos;s method)</source>
        <translation>нелинейная система (метод Ньютона)</translation>
    </message>
    <message>
        <source>Taylor series coefficients at a point (n ≤ 6)</source>
        <translation>коэффициенты ряда Тейлора в точке (n ≤ 6)</translation>
    </message>
    <message>
        <source>standard score</source>
        <translation>стандартизованная оценка</translation>
    </message>
    <message>
        <source>uniform cumulative distribution</source>
        <translation>функция равномерного распределения</translation>
    </message>
    <message>
        <source>chi-squared cumulative distribution</source>
        <translation>функция распределения хи-квадрат</translation>
    </message>
    <message>
        <source>Student&apos;s t cumulative distribution</source>
        <translation>функция распределения Стьюдента</translation>
    </message>
    <message>
        <source>inverse of the normal distribution</source>
        <translation>обратная функция нормального распределения</translation>
    </message>
    <message>
        <source>expected value and variance of a discrete distribution</source>
        <translation>математическое ожидание и дисперсия дискретного распределения</translation>
    </message>
    <message>
        <source>convergence of the p-series</source>
        <translation>сходимость p-ряда</translation>
    </message>
    <message>
        <source>ratio test of a series</source>
        <translation>признак Даламбера для ряда</translation>
    </message>
    <message>
        <source>value of a polynomial</source>
        <translation>значение многочлена</translation>
    </message>
    <message>
        <source>roots of a polynomial</source>
        <translation>корни многочлена</translation>
    </message>
    <message>
        <source>least-squares polynomial fit</source>
        <translation>многочлен наименьших квадратов</translation>
    </message>
    <message>
        <source>No variables yet</source>
        <translation>Переменных пока нет</translation>
    </message>
</context>
<context>
    <name>ComposerPanel</name>
    <message>
        <source>Take %1 out of the group</source>
        <translation>Убрать %1 из группы</translation>
    </message>
    <message>
        <source>Ungroup</source>
        <translation>Разгруппировать</translation>
    </message>
</context>
<context>
    <name>ConsoleDocument</name>
    <message>
        <source>%1 is not a number.</source>
        <translation>%1 — не число.</translation>
    </message>
    <message>
        <source>%1 is out of range.</source>
        <translation>%1 вне допустимого диапазона.</translation>
    </message>
    <message>
        <source>A block id</source>
        <translation>Номер блока</translation>
    </message>
    <message>
        <source>A font size is out of range.</source>
        <translation>Размер шрифта вне допустимого диапазона.</translation>
    </message>
    <message>
        <source>A function name is not valid.</source>
        <translation>Недопустимое имя функции.</translation>
    </message>
    <message>
        <source>A log index</source>
        <translation>Номер записи журнала</translation>
    </message>
    <message>
        <source>A run length</source>
        <translation>Длина фрагмента</translation>
    </message>
    <message>
        <source>A run start</source>
        <translation>Начало фрагмента</translation>
    </message>
    <message>
        <source>A variable name is not valid.</source>
        <translation>Недопустимое имя переменной.</translation>
    </message>
    <message>
        <source>An alignment</source>
        <translation>Выравнивание</translation>
    </message>
    <message>
        <source>An image is damaged or too large.</source>
        <translation>Изображение повреждено или слишком велико.</translation>
    </message>
    <message>
        <source>An image is not a PNG image.</source>
        <translation>Изображение не в формате PNG.</translation>
    </message>
    <message>
        <source>An image is not at an image character.</source>
        <translation>Изображение стоит не на месте символа изображения.</translation>
    </message>
    <message>
        <source>An image position</source>
        <translation>Позиция изображения</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>Функции</translation>
    </message>
    <message>
        <source>MAT LAB session</source>
        <translation>Сеанс MAT LAB</translation>
    </message>
    <message>
        <source>The document has too many functions.</source>
        <translation>В документе слишком много функций.</translation>
    </message>
    <message>
        <source>The document has too many hidden frames.</source>
        <translation>В документе слишком много скрытых рамок.</translation>
    </message>
    <message>
        <source>The document has too many images.</source>
        <translation>В документе слишком много изображений.</translation>
    </message>
    <message>
        <source>The document has too many text runs.</source>
        <translation>В документе слишком много фрагментов текста.</translation>
    </message>
    <message>
        <source>The document has too many variables.</source>
        <translation>В документе слишком много переменных.</translation>
    </message>
    <message>
        <source>The document text is missing.</source>
        <translation>В документе нет текста.</translation>
    </message>
    <message>
        <source>The document text is too long.</source>
        <translation>Текст документа слишком длинный.</translation>
    </message>
    <message>
        <source>The document was made by a newer version of Tovrika.</source>
        <translation>Документ создан более новой версией Tovrika.</translation>
    </message>
    <message>
        <source>The document&apos;s version is damaged.</source>
        <translation>Версия документа повреждена.</translation>
    </message>
    <message>
        <source>The file cannot be read: %1</source>
        <translation>Не удалось прочитать файл: %1</translation>
    </message>
    <message>
        <source>The file cannot be written: %1</source>
        <translation>Не удалось записать файл: %1</translation>
    </message>
    <message>
        <source>The file is too large to be a MAT LAB document.</source>
        <translation>Файл слишком велик для документа MAT LAB.</translation>
    </message>
    <message>
        <source>The functions are damaged.</source>
        <translation>Функции повреждены.</translation>
    </message>
    <message>
        <source>The hidden frames are damaged.</source>
        <translation>Скрытые рамки повреждены.</translation>
    </message>
    <message>
        <source>The images are damaged.</source>
        <translation>Изображения повреждены.</translation>
    </message>
    <message>
        <source>The text runs are damaged.</source>
        <translation>Фрагменты текста повреждены.</translation>
    </message>
    <message>
        <source>The text runs overlap.</source>
        <translation>Фрагменты текста перекрываются.</translation>
    </message>
    <message>
        <source>The variables are damaged.</source>
        <translation>Переменные повреждены.</translation>
    </message>
    <message>
        <source>This is not a MAT LAB document</source>
        <translation>Это не документ MAT LAB</translation>
    </message>
    <message>
        <source>Variables</source>
        <translation>Переменные</translation>
    </message>
    <message>
        <source>a hidden frame</source>
        <translation>скрытой рамке</translation>
    </message>
    <message>
        <source>a text run</source>
        <translation>фрагменте текста</translation>
    </message>
    <message>
        <source>an image</source>
        <translation>изображении</translation>
    </message>
    <message>
        <source>the document text</source>
        <translation>тексте документа</translation>
    </message>
    <message>
        <source>the document</source>
        <translation>документе</translation>
    </message>
    <message>
        <source>the hidden frames</source>
        <translation>скрытых рамках</translation>
    </message>
    <message>
        <source>Unknown field &quot;%1&quot; in %2.</source>
        <translation>Неизвестное поле «%1» в %2.</translation>
    </message>
    <message>
        <source>The value of variable &quot;%1&quot; is not a number.</source>
        <translation>Значение переменной «%1» — не число.</translation>
    </message>
    <message>
        <source>The body of function &quot;%1&quot; is damaged.</source>
        <translation>Тело функции «%1» повреждено.</translation>
    </message>
    <message>
        <source>The field &quot;%1&quot; of a text run is damaged.</source>
        <translation>Поле «%1» фрагмента текста повреждено.</translation>
    </message>
    <message>
        <source>A baseline offset is out of range.</source>
        <translation>Смещение базовой линии вне допустимого диапазона.</translation>
    </message>
</context>
<context>
    <name>ConsoleFormatting</name>
    <message>
        <source>Paper: as in theme</source>
        <translation>Бумага: как в теме</translation>
    </message>
    <message>
        <source>Paper: white</source>
        <translation>Бумага: белая</translation>
    </message>
    <message>
        <source>Paper: sepia</source>
        <translation>Бумага: сепия</translation>
    </message>
    <message>
        <source>Paper: dark</source>
        <translation>Бумага: тёмная</translation>
    </message>
    <message>
        <source>Graphs: green</source>
        <translation>Графики: зелёные</translation>
    </message>
    <message>
        <source>Graphs: blue</source>
        <translation>Графики: синие</translation>
    </message>
    <message>
        <source>Graphs: purple</source>
        <translation>Графики: фиолетовые</translation>
    </message>
    <message>
        <source>Graphs: orange</source>
        <translation>Графики: оранжевые</translation>
    </message>
    <message>
        <source>Graphs: red</source>
        <translation>Графики: красные</translation>
    </message>
    <message>
        <source>Show formulas</source>
        <translation>Показать формулы</translation>
    </message>
    <message>
        <source>Hide formulas</source>
        <translation>Скрыть формулы</translation>
    </message>
</context>
<context>
    <name>ConsoleModules</name>
    <message>
        <source>Fonts</source>
        <translation>Шрифты</translation>
    </message>
</context>
<context>
    <name>ConsolePanel</name>
    <message>
        <source>MATLAB-like console. Examples: a = 2+3 · b = a^2 · sin(pi/4) · plot(sin(x)) · vars · clear</source>
        <translation>Консоль в духе MATLAB. Примеры: a = 2+3 · b = a^2 · sin(pi/4) · plot(sin(x)) · vars · clear</translation>
    </message>
    <message>
        <source>cannot be converted to LaTeX</source>
        <translation>не удаётся преобразовать в LaTeX</translation>
    </message>
    <message>
        <source>— context cleared —</source>
        <translation>— контекст очищен —</translation>
    </message>
    <message>
        <source>— project cleared —</source>
        <translation>— проект очищен —</translation>
    </message>
    <message>
        <source>Part of the saved console could not be read; a copy of it was kept as %1</source>
        <translation>Часть сохранённой консоли не удалось прочитать; её копия сохранена как %1</translation>
    </message>
    <message>
        <source>The console could not be saved: %1. What you enter stays here and is saved with the next change that can be saved</source>
        <translation>Консоль не удалось сохранить: %1. Всё введённое остаётся здесь и будет сохранено со следующим изменением, которое удастся сохранить</translation>
    </message>
    <message>
        <source>The saved console&apos;s folder %1 cannot be used, and the preferences cannot take what you entered: it is not kept after this window closes</source>
        <translation>Папку сохранённой консоли %1 нельзя использовать, а настройки не вмещают введённое: после закрытия окна оно не сохранится</translation>
    </message>
    <message>
        <source>Too large for the preferences and not kept after this window closes: %1</source>
        <translation>Слишком велико для настроек и не сохранится после закрытия окна: %1</translation>
    </message>
    <message>
        <source>The line has %1 characters; the console runs lines of at most %2. It was not run</source>
        <translation>В строке %1 символов; консоль выполняет строки не длиннее %2. Строка не выполнена</translation>
    </message>
    <message>
        <source>The saved console&apos;s folder %1 cannot be used. What you enter is kept in the preferences and added to the saved console once the folder can be used</source>
        <translation>Папку сохранённой консоли %1 нельзя использовать. Всё введённое хранится в настройках и будет добавлено в сохранённую консоль, как только папку можно будет использовать</translation>
    </message>
    <message>
        <source>The saved console is in use by another process (pid %1). What you enter stays here and is saved there as soon as that process lets it go</source>
        <translation>Сохранённую консоль занял другой процесс (pid %1). Всё введённое остаётся здесь и будет сохранено, как только этот процесс её освободит</translation>
    </message>
    <message>
        <source>The saved console is in use by another process. What you enter stays here and is saved there as soon as that process lets it go</source>
        <translation>Сохранённую консоль занял другой процесс. Всё введённое остаётся здесь и будет сохранено, как только этот процесс её освободит</translation>
    </message>
    <message>
        <source>The saved console cannot be locked: %1 is not a file. What you enter stays here and is saved there once it can be locked</source>
        <translation>Сохранённую консоль не удаётся заблокировать: %1 — не файл. Всё введённое остаётся здесь и будет сохранено, когда блокировка станет возможной</translation>
    </message>
    <message>
        <source>The saved console cannot be locked: permission to open %1 is denied. What you enter stays here and is saved there once it can be locked</source>
        <translation>Сохранённую консоль не удаётся заблокировать: нет прав на открытие %1. Всё введённое остаётся здесь и будет сохранено, когда блокировка станет возможной</translation>
    </message>
    <message>
        <source>The saved console cannot be locked: %1. What you enter stays here and is saved there once it can be locked</source>
        <translation>Сохранённую консоль не удаётся заблокировать: %1. Всё введённое остаётся здесь и будет сохранено, когда блокировка станет возможной</translation>
    </message>
    <message>
        <source>Delete the block</source>
        <translation>Удалить блок</translation>
    </message>
    <message>
        <source>Save as .nml (keeps formatting) or Markdown</source>
        <translation>Сохранить как .nml (с оформлением) или Markdown</translation>
    </message>
    <message>
        <source>Load a .nml MAT LAB document</source>
        <translation>Загрузить документ MAT LAB .nml</translation>
    </message>
    <message>
        <source>Save the open file</source>
        <translation>Сохранить открытый файл</translation>
    </message>
    <message>
        <source>Align the block under the cursor</source>
        <translation>Выровнять блок под курсором</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Жирный</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Курсив</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Подчёркнутый</translation>
    </message>
    <message>
        <source>Strikethrough</source>
        <translation>Зачёркнутый</translation>
    </message>
    <message>
        <source>Superscript</source>
        <translation>Верхний индекс</translation>
    </message>
    <message>
        <source>Subscript</source>
        <translation>Нижний индекс</translation>
    </message>
    <message>
        <source>Fonts…</source>
        <translation>Шрифты…</translation>
    </message>
    <message>
        <source>Commands (%1)</source>
        <translation>Команды (%1)</translation>
    </message>
    <message>
        <source>Variables</source>
        <translation>Переменные</translation>
    </message>
    <message>
        <source>Reset variables</source>
        <translation>Сбросить переменные</translation>
    </message>
    <message>
        <source>Reset everything: variables, history, log</source>
        <translation>Сбросить всё: переменные, историю, журнал</translation>
    </message>
    <message>
        <source>Tip: type !expression right in the text — Enter turns the line into a formula</source>
        <translation>Совет: наберите !выражение прямо в тексте — Enter превратит строку в формулу</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Save the document</source>
        <translation>Сохранить документ</translation>
    </message>
</context>
<context>
    <name>ConsolePlots</name>
    <message>
        <source>plotnorm: μ and σ must be finite, and σ must not be too small next to μ</source>
        <translation>plotnorm: μ и σ должны быть конечными, а σ — не слишком малой по сравнению с μ</translation>
    </message>
</context>
<context>
    <name>CurrencyRates</name>
    <message>
        <source>Offline rates</source>
        <translation>Офлайн-курсы</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Загрузка…</translation>
    </message>
    <message>
        <source>live</source>
        <translation>онлайн</translation>
    </message>
    <message>
        <source>%1: not in this feed, older rate</source>
        <translation>%1: нет в этом источнике, прежний курс</translation>
    </message>
    <message>
        <source>Rate date:</source>
        <translation>Курс на:</translation>
    </message>
    <message>
        <source>latest only</source>
        <translation>только последние</translation>
    </message>
    <message>
        <source>Not a number</source>
        <translation>Не число</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Сегодня</translation>
    </message>
    <message>
        <source>Chart:</source>
        <translation>График:</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Месяц</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Год</translation>
    </message>
    <message>
        <source>Rate history is available for the CBR source</source>
        <translation>История курса доступна только для источника ЦБ РФ</translation>
    </message>
    <message>
        <source>Pick two different currencies</source>
        <translation>Выберите две разные валюты</translation>
    </message>
    <message>
        <source>No data for this period</source>
        <translation>Нет данных за этот период</translation>
    </message>
    <message>
        <source>Could not load the rate history</source>
        <translation>Не удалось загрузить историю курса</translation>
    </message>
</context>
<context>
    <name>DateCalculator</name>
    <message>
        <source>seconds</source>
        <translation>секунд</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>минут</translation>
    </message>
    <message>
        <source>hours</source>
        <translation>часов</translation>
    </message>
    <message>
        <source>days</source>
        <translation>дней</translation>
    </message>
    <message>
        <source>weeks</source>
        <translation>недель</translation>
    </message>
    <message>
        <source>days</source>
        <comment>after a count</comment>
        <translation>дн.</translation>
    </message>
    <message>
        <source>weeks</source>
        <comment>after a count</comment>
        <translation>нед.</translation>
    </message>
    <message>
        <source>months</source>
        <translation>месяцев</translation>
    </message>
    <message>
        <source>years</source>
        <translation>лет</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Всего</translation>
    </message>
    <message>
        <source>y</source>
        <translation>г</translation>
    </message>
    <message>
        <source>mo</source>
        <translation>мес</translation>
    </message>
    <message>
        <source>d</source>
        <translation>дн</translation>
    </message>
    <message>
        <source>h</source>
        <translation>ч</translation>
    </message>
    <message>
        <source>min</source>
        <translation>мин</translation>
    </message>
    <message>
        <source>In hours</source>
        <translation>В часах</translation>
    </message>
    <message>
        <source>In minutes</source>
        <translation>В минутах</translation>
    </message>
    <message>
        <source>Difference</source>
        <translation>Разница</translation>
    </message>
    <message>
        <source>Add / subtract</source>
        <translation>Прибавить / вычесть</translation>
    </message>
    <message>
        <source>From</source>
        <translation>С</translation>
    </message>
    <message>
        <source>To</source>
        <translation>По</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
    <message>
        <source>Not a whole number</source>
        <translation>Не целое число</translation>
    </message>
    <message>
        <source>Out of range</source>
        <translation>Вне диапазона</translation>
    </message>
</context>
<context>
    <name>Dictation</name>
    <message>
        <source>🎙 No microphone is connected</source>
        <translation>🎙 Микрофон не подключён</translation>
    </message>
    <message>
        <source>🎙 Recording could not start</source>
        <translation>🎙 Запись не началась</translation>
    </message>
    <message>
        <source>🎙 Speak…</source>
        <translation>🎙 Говорите…</translation>
    </message>
    <message>
        <source>⏳ Recognizing…</source>
        <translation>⏳ Распознаю…</translation>
    </message>
    <message>
        <source>📋 Copied to clipboard</source>
        <translation>📋 Скопировано в буфер обмена</translation>
    </message>
</context>
<context>
    <name>DirazireZadidurTray</name>
    <message>
        <source>Account %1</source>
        <translation>Учётная запись %1</translation>
    </message>
    <message>
        <source>VPN is on under another account</source>
        <translation>VPN включён в другой учётной записи</translation>
    </message>
    <message>
        <source>VPN connected</source>
        <translation>VPN подключён</translation>
    </message>
    <message>
        <source>VPN connecting…</source>
        <translation>VPN подключается…</translation>
    </message>
    <message>
        <source>VPN error</source>
        <translation>Ошибка VPN</translation>
    </message>
    <message>
        <source>VPN off</source>
        <translation>VPN выключен</translation>
    </message>
    <message>
        <source>My folder: shared over the internet</source>
        <translation>Моя папка: доступ через интернет</translation>
    </message>
    <message>
        <source>My folder: shared on the local network</source>
        <translation>Моя папка: доступ в локальной сети</translation>
    </message>
    <message>
        <source>My folder: sharing off</source>
        <translation>Моя папка: доступ выключен</translation>
    </message>
</context>
<context>
    <name>DocumentViewer</name>
    <message>
        <source>Paste JSON or XML, then Format</source>
        <translation>Вставьте JSON или XML и нажмите «Форматировать»</translation>
    </message>
    <message>
        <source>Nothing to format</source>
        <translation>Нечего форматировать</translation>
    </message>
    <message>
        <source>chars</source>
        <translation>симв.</translation>
    </message>
    <message>
        <source>Not valid JSON or XML</source>
        <translation>Это не JSON и не XML</translation>
    </message>
    <message>
        <source>XML nested deeper than %1 levels</source>
        <translation>Вложенность XML глубже %1 уровней</translation>
    </message>
    <message>
        <source>JSON nested deeper than %1 levels</source>
        <translation>Вложенность JSON глубже %1 уровней</translation>
    </message>
    <message>
        <source>Working…</source>
        <translation>Обработка…</translation>
    </message>
    <message>
        <source>%1 has %2 MB; the viewer opens files of at most %3 MB</source>
        <translation>%1 занимает %2 МБ; просмотрщик открывает файлы не больше %3 МБ</translation>
    </message>
    <message>
        <source>long lines shortened here (read-only); Copy takes the whole text</source>
        <translation>длинные строки здесь укорочены (только чтение); «Копировать» берёт весь текст</translation>
    </message>
    <message>
        <source>The result would be longer than %L1 characters; the text is left as it was</source>
        <translation>Результат был бы длиннее %L1 символов; текст оставлен как был</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Форматировать</translation>
    </message>
    <message>
        <source>Minify</source>
        <translation>Сжать</translation>
    </message>
    <message>
        <source>Open file…</source>
        <translation>Открыть файл…</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
</context>
<context>
    <name>EventTap</name>
    <message>
        <source>Auto-switch ON</source>
        <translation>Автопереключение ВКЛ</translation>
    </message>
    <message>
        <source>Auto-switch OFF</source>
        <translation>Автопереключение ВЫКЛ</translation>
    </message>
</context>
<context>
    <name>FunctionGraph</name>
    <message>
        <source>Function graph</source>
        <translation>График функции</translation>
    </message>
    <message>
        <source>Plot</source>
        <translation>Построить</translation>
    </message>
    <message>
        <source>X range is invalid</source>
        <translation>Неверный диапазон X</translation>
    </message>
    <message>
        <source>Cannot parse the function</source>
        <translation>Не удалось разобрать функцию</translation>
    </message>
</context>
<context>
    <name>KeypadKeys</name>
    <message>
        <source>+VAT</source>
        <comment>начислить НДС</comment>
        <translation>+НДС</translation>
    </message>
    <message>
        <source>−VAT</source>
        <comment>убрать НДС</comment>
        <translation>−НДС</translation>
    </message>
    <message>
        <source>Σ VAT</source>
        <comment>сумма НДС</comment>
        <translation>Σ НДС</translation>
    </message>
    <message>
        <source>Markup</source>
        <comment>наценка, клавиша</comment>
        <translation>Наценка</translation>
    </message>
    <message>
        <source>Disc.</source>
        <comment>скидка, клавиша</comment>
        <translation>Скидка</translation>
    </message>
    <message>
        <source>Round</source>
        <comment>округление, клавиша</comment>
        <translation>Округл.</translation>
    </message>
    <message>
        <source>Add VAT to the amount</source>
        <translation>Начислить НДС на сумму</translation>
    </message>
    <message>
        <source>Amount without VAT</source>
        <translation>Сумма без НДС</translation>
    </message>
    <message>
        <source>VAT included in the amount</source>
        <translation>НДС в составе суммы</translation>
    </message>
    <message>
        <source>Markup: amount, key, percent, =</source>
        <translation>Наценка: сумма, клавиша, процент, =</translation>
    </message>
    <message>
        <source>Discount: amount, key, percent, =</source>
        <translation>Скидка: сумма, клавиша, процент, =</translation>
    </message>
    <message>
        <source>Add to the grand total</source>
        <translation>Добавить к общему итогу</translation>
    </message>
    <message>
        <source>Show the grand total</source>
        <translation>Показать общий итог</translation>
    </message>
    <message>
        <source>Reset the grand total</source>
        <translation>Сбросить общий итог</translation>
    </message>
    <message>
        <source>Round to 2 decimals</source>
        <translation>Округлить до 2 знаков</translation>
    </message>
    <message>
        <source>Change in percent: from, key, to, =</source>
        <translation>Изменение в процентах: от, клавиша, до, =</translation>
    </message>
    <message>
        <source>+VAT</source>
        <translation>+НДС</translation>
    </message>
    <message>
        <source>−VAT</source>
        <translation>−НДС</translation>
    </message>
    <message>
        <source>Σ VAT</source>
        <translation>Σ НДС</translation>
    </message>
    <message>
        <source>Markup</source>
        <translation>Наценка</translation>
    </message>
    <message>
        <source>Disc.</source>
        <translation>Скидка</translation>
    </message>
    <message>
        <source>Round</source>
        <translation>Округл.</translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>Hide</source>
        <translation>Скрыть</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Завершить</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Правка</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Повторить</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Вырезать</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Вставить</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Выделить всё</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Окно</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Свернуть</translation>
    </message>
</context>
<context>
    <name>MatrixMath</name>
    <message>
        <source>Could not read the matrix: %1</source>
        <translation>Не удалось прочитать матрицу: %1</translation>
    </message>
    <message>
        <source>Sizes do not match: %1</source>
        <translation>Размеры не согласованы: %1</translation>
    </message>
    <message>
        <source>The matrix must be square</source>
        <translation>Матрица должна быть квадратной</translation>
    </message>
    <message>
        <source>The matrix is singular — no inverse exists</source>
        <translation>Матрица вырождена — обратной матрицы нет</translation>
    </message>
    <message>
        <source>The cross product needs two 3-component vectors</source>
        <translation>Для векторного произведения нужны два трёхмерных вектора</translation>
    </message>
    <message>
        <source>rows have different lengths</source>
        <translation>строки разной длины</translation>
    </message>
    <message>
        <source>both operands must be vectors</source>
        <translation>оба операнда должны быть векторами</translation>
    </message>
    <message>
        <source>the operand must be a vector</source>
        <translation>операнд должен быть вектором</translation>
    </message>
    <message>
        <source>zero vector</source>
        <translation>нулевой вектор</translation>
    </message>
</context>
<context>
    <name>MatrixMode</name>
    <message>
        <source>rank A</source>
        <translation>ранг A</translation>
    </message>
    <message>
        <source>trace A</source>
        <translation>след A</translation>
    </message>
    <message>
        <source>k is not a number: %1</source>
        <translation>k — не число: %1</translation>
    </message>
    <message>
        <source>Rows: new line or «;». Numbers: space, comma or tab. A vector is a single row or column.</source>
        <translation>Строки: новая строка или «;». Числа: пробел, запятая или табуляция. Вектор — одна строка или один столбец.</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Результат</translation>
    </message>
</context>
<context>
    <name>ProgrammerBody</name>
    <message>
        <source>e.g. FF &amp; 0F · 1&lt;&lt;8 · 0xFF+10</source>
        <translation>напр. FF &amp; 0F · 1&lt;&lt;8 · 0xFF+10</translation>
    </message>
    <message>
        <source>HEX</source>
        <translation>HEX</translation>
    </message>
    <message>
        <source>DEC</source>
        <translation>DEC</translation>
    </message>
    <message>
        <source>OCT</source>
        <translation>OCT</translation>
    </message>
    <message>
        <source>BIN</source>
        <translation>BIN</translation>
    </message>
</context>
<context>
    <name>ScreenVideoCapture</name>
    <message>
        <source>No sound server: the screen is recorded without sound</source>
        <translation>Нет звукового сервера: экран записывается без звука</translation>
    </message>
</context>
<context>
    <name>ScreenVideoToolbar</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Record Entire Screen</source>
        <translation>Записать весь экран</translation>
    </message>
    <message>
        <source>Record Selected Window</source>
        <translation>Записать выбранное окно</translation>
    </message>
    <message>
        <source>Record Selected Portion</source>
        <translation>Записать выбранную область</translation>
    </message>
</context>
<context>
    <name>ScriptEvaluator</name>
    <message>
        <source>cannot be converted to LaTeX</source>
        <translation>не удаётся преобразовать в LaTeX</translation>
    </message>
    <message>
        <source>unknown variable: %1</source>
        <translation>неизвестная переменная: %1</translation>
    </message>
    <message>
        <source>error in expression</source>
        <translation>ошибка в выражении</translation>
    </message>
    <message>
        <source>— no variables —</source>
        <translation>— нет переменных —</translation>
    </message>
    <message>
        <source>— variables cleared —</source>
        <translation>— переменные очищены —</translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <source>Isolated apps: activating an app hides all others</source>
        <translation>Изолированные приложения: при активации приложения остальные скрываются</translation>
    </message>
    <message>
        <source>Composer panel: recent windows at the bottom edge</source>
        <translation>Панель компоновки: недавние окна у нижнего края</translation>
    </message>
    <message>
        <source>Auto-switch layout (EN ↔ RU)</source>
        <translation>Автопереключение раскладки (EN ↔ RU)</translation>
    </message>
    <message>
        <source>Keep awake on lid close (Ctrl+Super+S)</source>
        <translation>Не засыпать при закрытой крышке (Ctrl+Super+S)</translation>
    </message>
    <message>
        <source>Quorrin Settings</source>
        <translation>Настройки Quorrin</translation>
    </message>
    <message>
        <source>Tovrika Settings</source>
        <translation>Настройки Tovrika</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Основные</translation>
    </message>
    <message>
        <source>Keyboard auto-switch</source>
        <translation>Автопереключение клавиатуры</translation>
    </message>
    <message>
        <source>Ostrevan Taskbar</source>
        <translation>Панель задач Ostrevan</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Система</translation>
    </message>
    <message>
        <source>Specific settings</source>
        <translation>Особые настройки</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Обратная связь</translation>
    </message>
    <message>
        <source>Windows tiles</source>
        <translation>Плитки Windows</translation>
    </message>
    <message>
        <source>System logo</source>
        <translation>Логотип системы</translation>
    </message>
    <message>
        <source>TK icon</source>
        <translation>Значок TK</translation>
    </message>
    <message>
        <source>Cloud</source>
        <translation>Облако</translation>
    </message>
    <message>
        <source>Custom…</source>
        <translation>Своё…</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>Text dictation</source>
        <translation>Диктовка текста</translation>
    </message>
    <message>
        <source>Dictate text (Ctrl+Shift+~)</source>
        <translation>Диктовать текст (Ctrl+Shift+~)</translation>
    </message>
    <message>
        <source>Porting Windows standards</source>
        <translation>Привычки Windows</translation>
    </message>
    <message>
        <source>Close button (✕) on last window → quit app (Windows-style)</source>
        <translation>Кнопка закрытия (✕) на последнем окне → выход из приложения (как в Windows)</translation>
    </message>
    <message>
        <source>Super+Shift → switch language</source>
        <translation>Super+Shift → смена языка</translation>
    </message>
    <message>
        <source>Ctrl or Fn + X/C/V/Z/B/I/U/N/Q → the program&apos;s shortcut (copy, paste, undo…)</source>
        <translation>Ctrl или Fn + X/C/V/Z/B/I/U/N/Q → сочетание программы (копировать, вставить, отменить…)</translation>
    </message>
    <message>
        <source>Punctuation: double-tap Shift or Fn + // → , (and ,, → ,, .. → .)</source>
        <translation>Пунктуация: двойное нажатие Shift или Fn + // → , (и ,, → ,, .. → .)</translation>
    </message>
    <message>
        <source>Fn + ⌫ → Del,  Fn + ↑/↓ → Home/End,  Fn + ←/→ → PgUp/PgDn</source>
        <translation>Fn + ⌫ → Del,  Fn + ↑/↓ → Home/End,  Fn + ←/→ → PgUp/PgDn</translation>
    </message>
    <message>
        <source>Alt+D → show desktop (Win+D)</source>
        <translation>Alt+D → показать рабочий стол (Win+D)</translation>
    </message>
    <message>
        <source>Invert mouse wheel scroll</source>
        <translation>Обратная прокрутка колёсиком мыши</translation>
    </message>
    <message>
        <source>Invert trackpad scroll direction</source>
        <translation>Обратное направление прокрутки трекпада</translation>
    </message>
    <message>
        <source>Switching the layout</source>
        <translation>Переключение раскладки</translation>
    </message>
    <message>
        <source>Super+\ or Super+ё converts the selection or the last word; a double-tap of Shift turns auto-switch on and off.</source>
        <translation>Super+\ или Super+ё переводит выделение или последнее слово; двойное нажатие Shift включает и выключает автопереключение.</translation>
    </message>
    <message>
        <source>Menu bar icon</source>
        <translation>Значок в строке меню</translation>
    </message>
    <message>
        <source>Show the current layout flag instead of the QN badge</source>
        <translation>Показывать флаг текущей раскладки вместо значка QN</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Прочее</translation>
    </message>
    <message>
        <source>Launch at login</source>
        <translation>Запускать при входе в систему</translation>
    </message>
    <message>
        <source>Auto-enable on launch</source>
        <translation>Включать всё при запуске</translation>
    </message>
    <message>
        <source>Automatically check for updates</source>
        <translation>Автоматически проверять обновления</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>Проверить обновления…</translation>
    </message>
    <message>
        <source>Quorrin is free. Everything else — the taskbar, dictation, screenshots, the calculator and the Windows habits — lives in Ostrevan Tovrika.</source>
        <translation>Quorrin бесплатен. Всё остальное — панель задач, диктовка, снимки экрана, калькулятор и привычки Windows — есть в Ostrevan Tovrika.</translation>
    </message>
    <message>
        <source>Open the Ostrevan Tovrika page</source>
        <translation>Открыть страницу Ostrevan Tovrika</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Язык:</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>ГБ</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>МБ</translation>
    </message>
    <message>
        <source>bundled</source>
        <translation>встроенная</translation>
    </message>
    <message>
        <source>Model:</source>
        <translation>Модель:</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Загрузить</translation>
    </message>
    <message>
        <source>Model “%1”: bundled ✓</source>
        <translation>Модель «%1»: встроенная ✓</translation>
    </message>
    <message>
        <source>Model “%1”: downloaded ✓</source>
        <translation>Модель «%1»: загружена ✓</translation>
    </message>
    <message>
        <source>Model “%1”: not downloaded</source>
        <translation>Модель «%1»: не загружена</translation>
    </message>
    <message>
        <source>Downloading %1… %2%</source>
        <translation>Загрузка %1… %2%</translation>
    </message>
    <message>
        <source>Model download failed</source>
        <translation>Не удалось загрузить модель</translation>
    </message>
    <message>
        <source>Always Russian layout</source>
        <translation>Всегда русская раскладка</translation>
    </message>
    <message>
        <source>Words that must always be Russian:</source>
        <translation>Слова, которые всегда должны быть русскими:</translation>
    </message>
    <message>
        <source>Always English layout</source>
        <translation>Всегда английская раскладка</translation>
    </message>
    <message>
        <source>Words that must always be English:</source>
        <translation>Слова, которые всегда должны быть английскими:</translation>
    </message>
    <message>
        <source>Never switch layout</source>
        <translation>Никогда не переключать раскладку</translation>
    </message>
    <message>
        <source>Words the auto-switch must never touch:</source>
        <translation>Слова, которые автопереключение не должно трогать:</translation>
    </message>
    <message>
        <source>Activate Ostrevan taskbar</source>
        <translation>Включить панель задач Ostrevan</translation>
    </message>
    <message>
        <source>Auto-hide taskbar (reveal at bottom edge)</source>
        <translation>Автоматически скрывать панель задач (появляется у нижнего края)</translation>
    </message>
    <message>
        <source>Window previews on icon hover</source>
        <translation>Миниатюры окон при наведении на значок</translation>
    </message>
    <message>
        <source>Minimize button hides the app into the taskbar</source>
        <translation>Кнопка свёртывания прячет приложение в панель задач</translation>
    </message>
    <message>
        <source>Recent-apps strip on the right</source>
        <translation>Полоса недавних приложений справа</translation>
    </message>
    <message>
        <source>Hide &amp; lock the desktop panel</source>
        <translation>Скрыть и закрепить панель рабочего стола</translation>
    </message>
    <message>
        <source>Ostrevan Connect icons in the tray (VPN shield, folder cloud)</source>
        <translation>Значки Ostrevan Connect в трее (щит VPN, облако папок)</translation>
    </message>
    <message>
        <source>Taskbar height:</source>
        <translation>Высота панели задач:</translation>
    </message>
    <message>
        <source>Start button:</source>
        <translation>Кнопка «Пуск»:</translation>
    </message>
    <message>
        <source>Choose image…</source>
        <translation>Выбрать изображение…</translation>
    </message>
    <message>
        <source>Windows</source>
        <translation>Окна</translation>
    </message>
    <message>
        <source>Auto-snap mouse-dragged windows to exact edges</source>
        <translation>Прилипание перетаскиваемых окон точно к краям</translation>
    </message>
    <message>
        <source>Restore window positions across launches</source>
        <translation>Восстанавливать положение окон между запусками</translation>
    </message>
    <message>
        <source>File manager</source>
        <translation>Файловый менеджер</translation>
    </message>
    <message>
        <source>Super + hover folder in the file manager → peek inside</source>
        <translation>Super + наведение на папку в файловом менеджере → заглянуть внутрь</translation>
    </message>
    <message>
        <source>Desktop folders → icon that shows their contents (2×2 grid)</source>
        <translation>Папки на рабочем столе → значок с их содержимым (сетка 2×2)</translation>
    </message>
    <message>
        <source>Paste clipboard as file (Super+V / Alt+Super+V)</source>
        <translation>Вставлять буфер обмена как файл (Super+V / Alt+Super+V)</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Питание</translation>
    </message>
    <message>
        <source>Lid-closed operation is used at your own risk: the computer heats up more, and the developer is not liable for damage to equipment.</source>
        <translation>Работа с закрытой крышкой — на ваш страх и риск: компьютер нагревается сильнее, и разработчик не отвечает за повреждение оборудования.</translation>
    </message>
    <message>
        <source>Desktop panel</source>
        <translation>Панель рабочего стола</translation>
    </message>
    <message>
        <source>Applies when the desktop panel is visible (Ostrevan taskbar off).</source>
        <translation>Действует, когда панель рабочего стола видна (панель задач Ostrevan выключена).</translation>
    </message>
    <message>
        <source>Enlarge icons under the pointer</source>
        <translation>Увеличивать значки под указателем</translation>
    </message>
    <message>
        <source>Not available on Linux: this desktop has no such panel to adjust.</source>
        <translation>Недоступно в Linux: у этого рабочего стола нет такой панели.</translation>
    </message>
    <message>
        <source>Not available here: Fn is not reported; programs already use Ctrl.</source>
        <translation>Недоступно: клавиша Fn не видна, а Ctrl программы и так понимают.</translation>
    </message>
    <message>
        <source>Icon size:</source>
        <translation>Размер значков:</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>По умолчанию</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>Маленький</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Средний</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>Большой</translation>
    </message>
    <message>
        <source>Double-click → Ctrl+Enter (Pop when it fires)</source>
        <translation>Двойной клик → Ctrl+Enter (Pop при срабатывании)</translation>
    </message>
    <message>
        <source>For the 1С:Enterprise client, where a double click in a list may neither edit the cell nor fire “Выбор”: the double click also sends Ctrl+Enter.</source>
        <translation>Для клиента 1С:Предприятие, где двойной щелчок в списке может не открыть ячейку для правки и не сработать как «Выбор»: двойной щелчок дополнительно посылает Ctrl+Enter.</translation>
    </message>
</context>
<context>
    <name>ShellMode</name>
    <message>
        <source>Choose</source>
        <translation>Выбрать</translation>
    </message>
</context>
<context>
    <name>SpreadsheetMode</name>
    <message>
        <source>The workbook could not be saved to %1: %2</source>
        <translation>Не удалось сохранить книгу в %1: %2</translation>
    </message>
    <message>
        <source>%1 has %2 MB; the spreadsheet opens files of at most %3 MB</source>
        <translation>%1 занимает %2 МБ; таблица открывает файлы не больше %3 МБ</translation>
    </message>
    <message>
        <source>%1 unpacks to more than %2 MB; the spreadsheet opens workbooks of at most %2 MB unpacked</source>
        <translation>%1 в распакованном виде занимает больше %2 МБ; таблица открывает книги не больше %2 МБ в распакованном виде</translation>
    </message>
    <message>
        <source>%1 is damaged: its part %2 unpacks to more than it says, so it was not opened</source>
        <translation>%1 повреждён: его часть %2 распаковывается в больший объём, чем в ней указано, поэтому файл не открыт</translation>
    </message>
</context>
<context>
    <name>StartMenu</name>
    <message>
        <source>All programs</source>
        <translation>Все программы</translation>
    </message>
    <message>
        <source>My Documents</source>
        <translation>Мои документы</translation>
    </message>
    <message>
        <source>My Pictures</source>
        <translation>Мои рисунки</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Загрузки</translation>
    </message>
    <message>
        <source>My Music</source>
        <translation>Моя музыка</translation>
    </message>
    <message>
        <source>My Videos</source>
        <translation>Мои видео</translation>
    </message>
    <message>
        <source>Open in file manager</source>
        <translation>Открыть в файловом менеджере</translation>
    </message>
    <message>
        <source>Add to favorites</source>
        <translation>Добавить в избранное</translation>
    </message>
    <message>
        <source>Remove from favorites</source>
        <translation>Убрать из избранного</translation>
    </message>
    <message>
        <source>Add to folder</source>
        <translation>Добавить в папку</translation>
    </message>
    <message>
        <source>New folder…</source>
        <translation>Новая папка…</translation>
    </message>
    <message>
        <source>Open enclosing folder</source>
        <translation>Открыть содержащую папку</translation>
    </message>
    <message>
        <source>Copy path</source>
        <translation>Скопировать путь</translation>
    </message>
    <message>
        <source>Get Info</source>
        <translation>Свойства</translation>
    </message>
    <message>
        <source>New folder</source>
        <translation>Новая папка</translation>
    </message>
    <message>
        <source>Rename folder</source>
        <translation>Переименовать папку</translation>
    </message>
    <message>
        <source>New subfolder…</source>
        <translation>Новая подпапка…</translation>
    </message>
    <message>
        <source>Create folder</source>
        <translation>Создать папку</translation>
    </message>
    <message>
        <source>Choose icon</source>
        <translation>Выбрать значок</translation>
    </message>
    <message>
        <source>Delete folder</source>
        <translation>Удалить папку</translation>
    </message>
    <message>
        <source>Search apps…</source>
        <translation>Поиск программ…</translation>
    </message>
    <message>
        <source>Search files…</source>
        <translation>Поиск файлов…</translation>
    </message>
    <message>
        <source>Create web app from URL…</source>
        <translation>Создать веб-приложение по адресу…</translation>
    </message>
    <message>
        <source>Run…</source>
        <translation>Выполнить…</translation>
    </message>
    <message>
        <source>Keep awake (lid closed)</source>
        <translation>Не засыпать (крышка закрыта)</translation>
    </message>
    <message>
        <source>Lock screen</source>
        <translation>Заблокировать экран</translation>
    </message>
    <message>
        <source>Log out</source>
        <translation>Выйти</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Перезагрузить</translation>
    </message>
    <message>
        <source>Shut down</source>
        <translation>Выключить</translation>
    </message>
    <message>
        <source>Log out?</source>
        <translation>Выйти из системы?</translation>
    </message>
    <message>
        <source>Restart the computer?</source>
        <translation>Перезагрузить компьютер?</translation>
    </message>
    <message>
        <source>Shut down the computer?</source>
        <translation>Выключить компьютер?</translation>
    </message>
    <message>
        <source>Run command:</source>
        <translation>Выполнить команду:</translation>
    </message>
    <message>
        <source>ls -la</source>
        <translation>ls -la</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Выполнить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>New folder name:</source>
        <translation>Имя новой папки:</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Создать</translation>
    </message>
    <message>
        <source>Delete this folder?</source>
        <translation>Удалить эту папку?</translation>
    </message>
    <message>
        <source>Its apps will move to favorites.</source>
        <translation>Её программы переместятся в избранное.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>%1 more items…</source>
        <translation>Ещё элементов: %1…</translation>
    </message>
</context>
<context>
    <name>StartMenuCategories</name>
    <message>
        <source>Office</source>
        <translation>Офис</translation>
    </message>
    <message>
        <source>Internet</source>
        <translation>Интернет</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Система</translation>
    </message>
    <message>
        <source>Utilities</source>
        <translation>Утилиты</translation>
    </message>
    <message>
        <source>Multimedia</source>
        <translation>Мультимедиа</translation>
    </message>
    <message>
        <source>Games</source>
        <translation>Игры</translation>
    </message>
    <message>
        <source>Development</source>
        <translation>Разработка</translation>
    </message>
    <message>
        <source>Social networks</source>
        <translation>Социальные сети</translation>
    </message>
    <message>
        <source>Travel</source>
        <translation>Путешествия</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Видео</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>Музыка</translation>
    </message>
    <message>
        <source>Photos</source>
        <translation>Фото</translation>
    </message>
    <message>
        <source>News &amp; Finance</source>
        <translation>Новости и финансы</translation>
    </message>
    <message>
        <source>Weather</source>
        <translation>Погода</translation>
    </message>
    <message>
        <source>Shopping</source>
        <translation>Покупки</translation>
    </message>
</context>
<context>
    <name>StartMenuFolders</name>
    <message>
        <source>New folder</source>
        <translation>Новая папка</translation>
    </message>
</context>
<context>
    <name>SwitcherAppDelegate</name>
    <message>
        <source>Keyboard auto-switch</source>
        <translation>Автопереключение клавиатуры</translation>
    </message>
    <message>
        <source>Super+Shift → switch language</source>
        <translation>Super+Shift → смена языка</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Настройки…</translation>
    </message>
    <message>
        <source>Hotkeys</source>
        <translation>Горячие клавиши</translation>
    </message>
    <message>
        <source>Super+\ or Super+ё — convert selection / word (even after space) / undo</source>
        <translation>Super+\ или Super+ё — перевести выделение / слово (даже после пробела) / отменить</translation>
    </message>
    <message>
        <source>Double-tap Shift — toggle auto-switch</source>
        <translation>Двойное нажатие Shift — вкл./выкл. автопереключение</translation>
    </message>
    <message>
        <source>Launch at login</source>
        <translation>Запускать при входе в систему</translation>
    </message>
    <message>
        <source>Open Accessibility Settings…</source>
        <translation>Открыть настройки универсального доступа…</translation>
    </message>
    <message>
        <source>Open the Ostrevan Tovrika page</source>
        <translation>Открыть страницу Ostrevan Tovrika</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>Проверить обновления…</translation>
    </message>
    <message>
        <source>Restart Quorrin</source>
        <translation>Перезапустить Quorrin</translation>
    </message>
    <message>
        <source>Quit Quorrin</source>
        <translation>Завершить Quorrin</translation>
    </message>
    <message>
        <source>No Accessibility access — click to fix</source>
        <translation>Нет доступа к универсальному доступу — нажмите, чтобы исправить</translation>
    </message>
    <message>
        <source>Quorrin is on: the layout will fix itself</source>
        <translation>Quorrin включён: раскладка будет исправляться сама</translation>
    </message>
    <message>
        <source>Quorrin needs Accessibility access</source>
        <translation>Quorrin нужен универсальный доступ</translation>
    </message>
    <message>
        <source>Without it Quorrin cannot see the keyboard, so nothing gets switched. Open your desktop&apos;s accessibility settings and allow assistive technologies. The app picks the change up on its own — no restart needed.</source>
        <translation>Без него Quorrin не видит клавиатуру, и ничего не переключается. Откройте настройки специальных возможностей рабочего стола и разрешите вспомогательные технологии. Приложение само заметит изменение — перезапуск не нужен.</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Позже</translation>
    </message>
    <message>
        <source>Ostrevan Tovrika is already running</source>
        <translation>Ostrevan Tovrika уже запущен</translation>
    </message>
    <message>
        <source>It switches the layout too, so both programs would correct the same word one after another. Keep just one of them: Quorrin is the layout switching alone, Ostrevan Tovrika has it plus everything else.</source>
        <translation>Он тоже переключает раскладку, и обе программы исправляли бы одно и то же слово друг за другом. Оставьте одну из них: Quorrin — только переключение раскладки, Ostrevan Tovrika — это и всё остальное.</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Оставить обе</translation>
    </message>
</context>
<context>
    <name>TaskbarAppMenu</name>
    <message>
        <source>New window</source>
        <translation>Новое окно</translation>
    </message>
    <message>
        <source>Unpin from taskbar</source>
        <translation>Открепить от панели задач</translation>
    </message>
    <message>
        <source>Pin to taskbar</source>
        <translation>Закрепить на панели задач</translation>
    </message>
    <message>
        <source>Remove from tray</source>
        <translation>Убрать из трея</translation>
    </message>
    <message>
        <source>Show in tray near clock</source>
        <translation>Показывать в трее у часов</translation>
    </message>
    <message>
        <source>Show in file manager</source>
        <translation>Показать в файловом менеджере</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Скрыть</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Завершить</translation>
    </message>
</context>
<context>
    <name>TaskbarClock</name>
    <message>
        <source>No calendar program is installed.</source>
        <translation>Программа календаря не установлена.</translation>
    </message>
    <message>
        <source>This desktop has no date and time settings the suite knows how to open.</source>
        <translation>У этого рабочего стола нет известных программе настроек даты и времени.</translation>
    </message>
</context>
<context>
    <name>TaskbarTray</name>
    <message>
        <source>No settings program of this desktop is installed.</source>
        <translation>Программа настроек рабочего стола не установлена.</translation>
    </message>
    <message>
        <source>The trash could not be opened: no file manager answered.</source>
        <translation>Не удалось открыть корзину: файловый менеджер не ответил.</translation>
    </message>
    <message>
        <source>on</source>
        <translation>вкл.</translation>
    </message>
    <message>
        <source>off</source>
        <translation>выкл.</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Загрузки</translation>
    </message>
    <message>
        <source>Clipboard history</source>
        <translation>История буфера обмена</translation>
    </message>
    <message>
        <source>Capture screen area to clipboard (Alt+Shift+S)</source>
        <translation>Снимок области экрана в буфер (Alt+Shift+S)</translation>
    </message>
    <message>
        <source>Dictate text (Ctrl+Shift+~)</source>
        <translation>Диктовка текста (Ctrl+Shift+~)</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Trash</source>
        <translation>Корзина</translation>
    </message>
    <message>
        <source>Calculator</source>
        <translation>Калькулятор</translation>
    </message>
    <message>
        <source>Show hidden icons</source>
        <translation>Показать скрытые значки</translation>
    </message>
    <message>
        <source>Ostrevan Connect is not running — click to start</source>
        <translation>Ostrevan Connect не запущен — нажмите, чтобы запустить</translation>
    </message>
    <message>
        <source>Isolated apps mode</source>
        <translation>Режим изолированных приложений</translation>
    </message>
    <message>
        <source>Composer panel</source>
        <translation>Панель компоновки</translation>
    </message>
    <message>
        <source>Auto-switch layout (EN ↔ RU)</source>
        <translation>Автопереключение раскладки (EN ↔ RU)</translation>
    </message>
    <message>
        <source>Keep awake on lid close (Ctrl+Super+S)</source>
        <translation>Не спать при закрытой крышке (Ctrl+Super+S)</translation>
    </message>
</context>
<context>
    <name>TovrikaPresence</name>
    <message>
        <source>Paused: Ostrevan Tovrika is handling the layout</source>
        <translation>Пауза: раскладкой занимается Ostrevan Tovrika</translation>
    </message>
    <message>
        <source>Super+Shift is handled by Ostrevan Tovrika</source>
        <translation>Super+Shift обрабатывает Ostrevan Tovrika</translation>
    </message>
    <message>
        <source>Auto-switch is handled by Ostrevan Tovrika</source>
        <translation>Автопереключением занимается Ostrevan Tovrika</translation>
    </message>
</context>
<context>
    <name>TrayArrangement</name>
    <message>
        <source>Hide icon</source>
        <translation>Скрыть значок</translation>
    </message>
    <message>
        <source>Hold Alt to return an icon to the taskbar</source>
        <translation>Удерживайте Alt, чтобы вернуть значок на панель задач</translation>
    </message>
    <message>
        <source>No hidden icons</source>
        <translation>Нет скрытых значков</translation>
    </message>
</context>
<context>
    <name>UnitConverter</name>
    <message>
        <source>Length</source>
        <translation>Длина</translation>
    </message>
    <message>
        <source>nanometre</source>
        <translation>нанометр</translation>
    </message>
    <message>
        <source>micrometre</source>
        <translation>микрометр</translation>
    </message>
    <message>
        <source>millimetre</source>
        <translation>миллиметр</translation>
    </message>
    <message>
        <source>centimetre</source>
        <translation>сантиметр</translation>
    </message>
    <message>
        <source>metre</source>
        <translation>метр</translation>
    </message>
    <message>
        <source>kilometre</source>
        <translation>километр</translation>
    </message>
    <message>
        <source>inch</source>
        <translation>дюйм</translation>
    </message>
    <message>
        <source>foot</source>
        <translation>фут</translation>
    </message>
    <message>
        <source>yard</source>
        <translation>ярд</translation>
    </message>
    <message>
        <source>mile</source>
        <translation>миля</translation>
    </message>
    <message>
        <source>nautical mile</source>
        <translation>морская миля</translation>
    </message>
    <message>
        <source>light second</source>
        <translation>световая секунда</translation>
    </message>
    <message>
        <source>astronomical unit</source>
        <translation>астрономическая единица</translation>
    </message>
    <message>
        <source>light year</source>
        <translation>световой год</translation>
    </message>
    <message>
        <source>parsec</source>
        <translation>парсек</translation>
    </message>
    <message>
        <source>kiloparsec</source>
        <translation>килопарсек</translation>
    </message>
    <message>
        <source>megaparsec</source>
        <translation>мегапарсек</translation>
    </message>
    <message>
        <source>solar radius</source>
        <translation>радиус Солнца</translation>
    </message>
    <message>
        <source>angstrom</source>
        <translation>ангстрем</translation>
    </message>
    <message>
        <source>picometre</source>
        <translation>пикометр</translation>
    </message>
    <message>
        <source>femtometre (fermi)</source>
        <translation>фемтометр (ферми)</translation>
    </message>
    <message>
        <source>Bohr radius</source>
        <translation>боровский радиус</translation>
    </message>
    <message>
        <source>Mass</source>
        <translation>Масса</translation>
    </message>
    <message>
        <source>microgram</source>
        <translation>микрограмм</translation>
    </message>
    <message>
        <source>milligram</source>
        <translation>миллиграмм</translation>
    </message>
    <message>
        <source>gram</source>
        <translation>грамм</translation>
    </message>
    <message>
        <source>kilogram</source>
        <translation>килограмм</translation>
    </message>
    <message>
        <source>tonne</source>
        <translation>тонна</translation>
    </message>
    <message>
        <source>ounce</source>
        <translation>унция</translation>
    </message>
    <message>
        <source>pound</source>
        <translation>фунт</translation>
    </message>
    <message>
        <source>carat</source>
        <translation>карат</translation>
    </message>
    <message>
        <source>atomic mass unit</source>
        <translation>атомная единица массы</translation>
    </message>
    <message>
        <source>electron mass</source>
        <translation>масса электрона</translation>
    </message>
    <message>
        <source>mass as MeV/c²</source>
        <translation>масса в МэВ/c²</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>Площадь</translation>
    </message>
    <message>
        <source>square millimetre</source>
        <translation>квадратный миллиметр</translation>
    </message>
    <message>
        <source>square centimetre</source>
        <translation>квадратный сантиметр</translation>
    </message>
    <message>
        <source>square metre</source>
        <translation>квадратный метр</translation>
    </message>
    <message>
        <source>hectare</source>
        <translation>гектар</translation>
    </message>
    <message>
        <source>square kilometre</source>
        <translation>квадратный километр</translation>
    </message>
    <message>
        <source>square foot</source>
        <translation>квадратный фут</translation>
    </message>
    <message>
        <source>acre</source>
        <translation>акр</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Объём</translation>
    </message>
    <message>
        <source>millilitre</source>
        <translation>миллилитр</translation>
    </message>
    <message>
        <source>litre</source>
        <translation>литр</translation>
    </message>
    <message>
        <source>cubic metre</source>
        <translation>кубический метр</translation>
    </message>
    <message>
        <source>cubic centimetre</source>
        <translation>кубический сантиметр</translation>
    </message>
    <message>
        <source>US gallon</source>
        <translation>галлон США</translation>
    </message>
    <message>
        <source>cup</source>
        <translation>чашка</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Скорость</translation>
    </message>
    <message>
        <source>metres per second</source>
        <translation>метров в секунду</translation>
    </message>
    <message>
        <source>kilometres per hour</source>
        <translation>километров в час</translation>
    </message>
    <message>
        <source>miles per hour</source>
        <translation>миль в час</translation>
    </message>
    <message>
        <source>knot</source>
        <translation>узел</translation>
    </message>
    <message>
        <source>feet per second</source>
        <translation>футов в секунду</translation>
    </message>
    <message>
        <source>Force</source>
        <translation>Сила</translation>
    </message>
    <message>
        <source>newton</source>
        <translation>ньютон</translation>
    </message>
    <message>
        <source>kilonewton</source>
        <translation>килоньютон</translation>
    </message>
    <message>
        <source>dyne</source>
        <translation>дина</translation>
    </message>
    <message>
        <source>kilogram-force</source>
        <translation>килограмм-сила</translation>
    </message>
    <message>
        <source>pound-force</source>
        <translation>фунт-сила</translation>
    </message>
    <message>
        <source>Pressure</source>
        <translation>Давление</translation>
    </message>
    <message>
        <source>pascal</source>
        <translation>паскаль</translation>
    </message>
    <message>
        <source>hectopascal</source>
        <translation>гектопаскаль</translation>
    </message>
    <message>
        <source>kilopascal</source>
        <translation>килопаскаль</translation>
    </message>
    <message>
        <source>megapascal</source>
        <translation>мегапаскаль</translation>
    </message>
    <message>
        <source>bar</source>
        <translation>бар</translation>
    </message>
    <message>
        <source>standard atmosphere</source>
        <translation>стандартная атмосфера</translation>
    </message>
    <message>
        <source>millimetre of mercury</source>
        <translation>миллиметр ртутного столба</translation>
    </message>
    <message>
        <source>pounds per square inch</source>
        <translation>фунтов на квадратный дюйм</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>Энергия</translation>
    </message>
    <message>
        <source>joule</source>
        <translation>джоуль</translation>
    </message>
    <message>
        <source>kilojoule</source>
        <translation>килоджоуль</translation>
    </message>
    <message>
        <source>megajoule</source>
        <translation>мегаджоуль</translation>
    </message>
    <message>
        <source>calorie</source>
        <translation>калория</translation>
    </message>
    <message>
        <source>kilocalorie</source>
        <translation>килокалория</translation>
    </message>
    <message>
        <source>watt-hour</source>
        <translation>ватт-час</translation>
    </message>
    <message>
        <source>kilowatt-hour</source>
        <translation>киловатт-час</translation>
    </message>
    <message>
        <source>electronvolt</source>
        <translation>электронвольт</translation>
    </message>
    <message>
        <source>British thermal unit</source>
        <translation>британская тепловая единица</translation>
    </message>
    <message>
        <source>millielectronvolt</source>
        <translation>миллиэлектронвольт</translation>
    </message>
    <message>
        <source>kiloelectronvolt</source>
        <translation>килоэлектронвольт</translation>
    </message>
    <message>
        <source>megaelectronvolt</source>
        <translation>мегаэлектронвольт</translation>
    </message>
    <message>
        <source>gigaelectronvolt</source>
        <translation>гигаэлектронвольт</translation>
    </message>
    <message>
        <source>hartree (atomic unit of energy)</source>
        <translation>хартри (атомная единица энергии)</translation>
    </message>
    <message>
        <source>rydberg</source>
        <translation>ридберг</translation>
    </message>
    <message>
        <source>erg</source>
        <translation>эрг</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Мощность</translation>
    </message>
    <message>
        <source>watt</source>
        <translation>ватт</translation>
    </message>
    <message>
        <source>kilowatt</source>
        <translation>киловатт</translation>
    </message>
    <message>
        <source>megawatt</source>
        <translation>мегаватт</translation>
    </message>
    <message>
        <source>horsepower (mechanical)</source>
        <translation>лошадиная сила (механическая)</translation>
    </message>
    <message>
        <source>metric horsepower</source>
        <translation>метрическая лошадиная сила</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Частота</translation>
    </message>
    <message>
        <source>hertz</source>
        <translation>герц</translation>
    </message>
    <message>
        <source>kilohertz</source>
        <translation>килогерц</translation>
    </message>
    <message>
        <source>megahertz</source>
        <translation>мегагерц</translation>
    </message>
    <message>
        <source>gigahertz</source>
        <translation>гигагерц</translation>
    </message>
    <message>
        <source>revolutions per minute</source>
        <translation>оборотов в минуту</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Время</translation>
    </message>
    <message>
        <source>attosecond</source>
        <translation>аттосекунда</translation>
    </message>
    <message>
        <source>femtosecond</source>
        <translation>фемтосекунда</translation>
    </message>
    <message>
        <source>picosecond</source>
        <translation>пикосекунда</translation>
    </message>
    <message>
        <source>nanosecond</source>
        <translation>наносекунда</translation>
    </message>
    <message>
        <source>microsecond</source>
        <translation>микросекунда</translation>
    </message>
    <message>
        <source>millisecond</source>
        <translation>миллисекунда</translation>
    </message>
    <message>
        <source>second</source>
        <translation>секунда</translation>
    </message>
    <message>
        <source>minute</source>
        <translation>минута</translation>
    </message>
    <message>
        <source>hour</source>
        <translation>час</translation>
    </message>
    <message>
        <source>day</source>
        <translation>сутки</translation>
    </message>
    <message>
        <source>week</source>
        <translation>неделя</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>Угол</translation>
    </message>
    <message>
        <source>radian</source>
        <translation>радиан</translation>
    </message>
    <message>
        <source>degree</source>
        <translation>градус</translation>
    </message>
    <message>
        <source>gradian</source>
        <translation>град</translation>
    </message>
    <message>
        <source>arcminute</source>
        <translation>угловая минута</translation>
    </message>
    <message>
        <source>arcsecond</source>
        <translation>угловая секунда</translation>
    </message>
    <message>
        <source>full turn</source>
        <translation>полный оборот</translation>
    </message>
    <message>
        <source>Electric current</source>
        <translation>Сила тока</translation>
    </message>
    <message>
        <source>microampere</source>
        <translation>микроампер</translation>
    </message>
    <message>
        <source>milliampere</source>
        <translation>миллиампер</translation>
    </message>
    <message>
        <source>ampere</source>
        <translation>ампер</translation>
    </message>
    <message>
        <source>kiloampere</source>
        <translation>килоампер</translation>
    </message>
    <message>
        <source>Voltage</source>
        <translation>Напряжение</translation>
    </message>
    <message>
        <source>microvolt</source>
        <translation>микровольт</translation>
    </message>
    <message>
        <source>millivolt</source>
        <translation>милливольт</translation>
    </message>
    <message>
        <source>volt</source>
        <translation>вольт</translation>
    </message>
    <message>
        <source>kilovolt</source>
        <translation>киловольт</translation>
    </message>
    <message>
        <source>Resistance</source>
        <translation>Сопротивление</translation>
    </message>
    <message>
        <source>milliohm</source>
        <translation>миллиом</translation>
    </message>
    <message>
        <source>ohm</source>
        <translation>ом</translation>
    </message>
    <message>
        <source>kiloohm</source>
        <translation>килоом</translation>
    </message>
    <message>
        <source>megaohm</source>
        <translation>мегаом</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Данные</translation>
    </message>
    <message>
        <source>bit</source>
        <translation>бит</translation>
    </message>
    <message>
        <source>byte</source>
        <translation>байт</translation>
    </message>
    <message>
        <source>kibibyte (1024 B)</source>
        <translation>кибибайт (1024 B)</translation>
    </message>
    <message>
        <source>mebibyte (1024 KB)</source>
        <translation>мебибайт (1024 KB)</translation>
    </message>
    <message>
        <source>gibibyte (1024 MB)</source>
        <translation>гибибайт (1024 MB)</translation>
    </message>
    <message>
        <source>tebibyte (1024 GB)</source>
        <translation>тебибайт (1024 GB)</translation>
    </message>
    <message>
        <source>Radioactivity</source>
        <translation>Радиоактивность</translation>
    </message>
    <message>
        <source>becquerel</source>
        <translation>беккерель</translation>
    </message>
    <message>
        <source>kilobecquerel</source>
        <translation>килобеккерель</translation>
    </message>
    <message>
        <source>megabecquerel</source>
        <translation>мегабеккерель</translation>
    </message>
    <message>
        <source>gigabecquerel</source>
        <translation>гигабеккерель</translation>
    </message>
    <message>
        <source>microcurie</source>
        <translation>микрокюри</translation>
    </message>
    <message>
        <source>millicurie</source>
        <translation>милликюри</translation>
    </message>
    <message>
        <source>curie</source>
        <translation>кюри</translation>
    </message>
    <message>
        <source>rutherford</source>
        <translation>резерфорд</translation>
    </message>
    <message>
        <source>Absorbed dose</source>
        <translation>Поглощённая доза</translation>
    </message>
    <message>
        <source>microgray</source>
        <translation>микрогрей</translation>
    </message>
    <message>
        <source>milligray</source>
        <translation>миллигрей</translation>
    </message>
    <message>
        <source>gray</source>
        <translation>грей</translation>
    </message>
    <message>
        <source>rad (absorbed dose)</source>
        <translation>рад (поглощённая доза)</translation>
    </message>
    <message>
        <source>erg per gram</source>
        <translation>эрг на грамм</translation>
    </message>
    <message>
        <source>Equivalent dose</source>
        <translation>Эквивалентная доза</translation>
    </message>
    <message>
        <source>microsievert</source>
        <translation>микрозиверт</translation>
    </message>
    <message>
        <source>millisievert</source>
        <translation>миллизиверт</translation>
    </message>
    <message>
        <source>sievert</source>
        <translation>зиверт</translation>
    </message>
    <message>
        <source>millirem</source>
        <translation>миллибэр</translation>
    </message>
    <message>
        <source>rem</source>
        <translation>бэр</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Экспозиционная доза</translation>
    </message>
    <message>
        <source>coulomb per kilogram</source>
        <translation>кулон на килограмм</translation>
    </message>
    <message>
        <source>milliroentgen</source>
        <translation>миллирентген</translation>
    </message>
    <message>
        <source>roentgen</source>
        <translation>рентген</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Действие</translation>
    </message>
    <message>
        <source>joule-second</source>
        <translation>джоуль-секунда</translation>
    </message>
    <message>
        <source>erg-second</source>
        <translation>эрг-секунда</translation>
    </message>
    <message>
        <source>reduced Planck constant</source>
        <translation>приведённая постоянная Планка</translation>
    </message>
    <message>
        <source>Planck constant</source>
        <translation>постоянная Планка</translation>
    </message>
    <message>
        <source>electronvolt-second</source>
        <translation>электронвольт-секунда</translation>
    </message>
    <message>
        <source>Magnetic flux density</source>
        <translation>Магнитная индукция</translation>
    </message>
    <message>
        <source>nanotesla</source>
        <translation>нанотесла</translation>
    </message>
    <message>
        <source>microtesla</source>
        <translation>микротесла</translation>
    </message>
    <message>
        <source>millitesla</source>
        <translation>миллитесла</translation>
    </message>
    <message>
        <source>tesla</source>
        <translation>тесла</translation>
    </message>
    <message>
        <source>gauss</source>
        <translation>гаусс</translation>
    </message>
    <message>
        <source>kilogauss</source>
        <translation>килогаусс</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Температура</translation>
    </message>
    <message>
        <source>degree Celsius</source>
        <translation>градус Цельсия</translation>
    </message>
    <message>
        <source>degree Fahrenheit</source>
        <translation>градус Фаренгейта</translation>
    </message>
    <message>
        <source>kelvin</source>
        <translation>кельвин</translation>
    </message>
    <message>
        <source>SI</source>
        <translation>СИ</translation>
    </message>
    <message>
        <source>Not a number</source>
        <translation>Не число</translation>
    </message>
</context>
<context>
    <name>UpdateManager</name>
    <message>
        <source>The downloaded file is damaged or incomplete. Please try again.</source>
        <translation>Загруженный файл повреждён или неполон. Попробуйте снова.</translation>
    </message>
</context>
<context>
    <name>VpnTrayMenus</name>
    <message>
        <source>Turn VPN off</source>
        <translation>Выключить VPN</translation>
    </message>
    <message>
        <source>Turn VPN on</source>
        <translation>Включить VPN</translation>
    </message>
    <message>
        <source>Open Ostrevan Connect</source>
        <translation>Открыть Ostrevan Connect</translation>
    </message>
    <message>
        <source>Change server</source>
        <translation>Сменить сервер</translation>
    </message>
    <message>
        <source>Repair internet</source>
        <translation>Починить интернет</translation>
    </message>
    <message>
        <source>Open My folder</source>
        <translation>Открыть «Мою папку»</translation>
    </message>
    <message>
        <source>Stop sharing on the network</source>
        <translation>Закрыть доступ в локальной сети</translation>
    </message>
    <message>
        <source>Share on the network</source>
        <translation>Открыть доступ в локальной сети</translation>
    </message>
    <message>
        <source>Stop sharing over the internet</source>
        <translation>Закрыть доступ через интернет</translation>
    </message>
    <message>
        <source>Share over the internet</source>
        <translation>Открыть доступ через интернет</translation>
    </message>
</context>
<context>
    <name>WordListEditor</name>
    <message>
        <source>New word</source>
        <translation>Новое слово</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Удалить</translation>
    </message>
</context>
<context>
    <name>tovrika</name>
    <message>
        <source>latest only</source>
        <translation>только последние</translation>
    </message>
    <message>
        <source>From</source>
        <translation>С</translation>
    </message>
    <message>
        <source>To</source>
        <translation>По</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
    <message>
        <source>Difference</source>
        <translation>Разница</translation>
    </message>
    <message>
        <source>Add / subtract</source>
        <translation>Прибавить / вычесть</translation>
    </message>
    <message>
        <source>e.g. FF &amp; 0F · 1&lt;&lt;8 · 0xFF+10</source>
        <translation>напр. FF &amp; 0F · 1&lt;&lt;8 · 0xFF+10</translation>
    </message>
    <message>
        <source>HEX</source>
        <translation>HEX</translation>
    </message>
    <message>
        <source>DEC</source>
        <translation>DEC</translation>
    </message>
    <message>
        <source>OCT</source>
        <translation>OCT</translation>
    </message>
    <message>
        <source>BIN</source>
        <translation>BIN</translation>
    </message>
</context>
<context>
    <name>tovrika::AppRow</name>
    <message>
        <source>New window</source>
        <translation>Новое окно</translation>
    </message>
    <message>
        <source>Unpin from taskbar</source>
        <translation>Открепить от панели задач</translation>
    </message>
    <message>
        <source>Pin to taskbar</source>
        <translation>Закрепить на панели задач</translation>
    </message>
    <message>
        <source>Remove from tray</source>
        <translation>Убрать из трея</translation>
    </message>
    <message>
        <source>Show in tray near clock</source>
        <translation>Показывать в трее у часов</translation>
    </message>
    <message>
        <source>Show in file manager</source>
        <translation>Показать в файловом менеджере</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Скрыть</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Завершить</translation>
    </message>
</context>
<context>
    <name>tovrika::CalculationHistory</name>
    <message>
        <source>Calculator history</source>
        <translation>История вычислений</translation>
    </message>
    <message>
        <source>Expression</source>
        <translation>Выражение</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Результат</translation>
    </message>
</context>
<context>
    <name>tovrika::CalculatorAppDelegate</name>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Скрыть</translation>
    </message>
    <message>
        <source>Hide Others</source>
        <translation>Скрыть остальные</translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>Показать все</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Завершить</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>New Window</source>
        <translation>Новое окно</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Правка</translation>
    </message>
</context>
<context>
    <name>tovrika::CalculatorDialogs</name>
    <message>
        <source>Load history…</source>
        <translation>Загрузить историю…</translation>
    </message>
    <message>
        <source>Load history</source>
        <translation>Загрузка истории</translation>
    </message>
    <message>
        <source>The current history is not empty. Replace it or add the loaded entries?</source>
        <translation>Текущая история не пуста. Заменить её или добавить загруженные записи?</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Заменить</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>tovrika::CalculatorWindowController</name>
    <message>
        <source>The history file is larger than %1 MB and was not loaded.</source>
        <translation>Файл истории больше %1 МБ и не был загружен.</translation>
    </message>
    <message>
        <source>Entries longer than %1 characters were left out: %2.</source>
        <translation>Пропущено записей длиннее %1 символов: %2.</translation>
    </message>
    <message>
        <source>Load history…</source>
        <translation>Загрузить историю…</translation>
    </message>
    <message>
        <source>Save history…</source>
        <translation>Сохранить историю…</translation>
    </message>
    <message>
        <source>Clear history</source>
        <translation>Очистить историю</translation>
    </message>
    <message>
        <source>Load history</source>
        <translation>Загрузка истории</translation>
    </message>
    <message>
        <source>The current history is not empty. Replace it or add the loaded entries?</source>
        <translation>Текущая история не пуста. Заменить её или добавить загруженные записи?</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Заменить</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>VAT rate, %</source>
        <translation>Ставка НДС, %</translation>
    </message>
    <message>
        <source>e.g. 1000*1.2 + 15.50</source>
        <translation>напр. 1000*1.2 + 15.50</translation>
    </message>
    <message>
        <source>e.g. 2+3*sin(pi/4)</source>
        <translation>напр. 2+3*sin(pi/4)</translation>
    </message>
    <message>
        <source>e.g. 2+3*4</source>
        <translation>напр. 2+3*4</translation>
    </message>
    <message>
        <source>History</source>
        <translation>История</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>пусто</translation>
    </message>
    <message>
        <source>Return to this step</source>
        <translation>Вернуться к этому шагу</translation>
    </message>
    <message>
        <source>Recall</source>
        <translation>Вызвать</translation>
    </message>
    <message>
        <source>Extension .md saves a readable table, any other saves JSON</source>
        <translation>Расширение .md сохраняет читаемую таблицу, любое другое — JSON</translation>
    </message>
    <message>
        <source>Could not read the history file</source>
        <translation>Не удалось прочитать файл истории</translation>
    </message>
</context>
<context>
    <name>tovrika::ClipboardHistory</name>
    <message>
        <source>Clipboard history</source>
        <translation>История буфера обмена</translation>
    </message>
    <message>
        <source>Clipboard is empty</source>
        <translation>Буфер обмена пуст</translation>
    </message>
    <message>
        <source>Clear clipboard history</source>
        <translation>Очистить историю буфера обмена</translation>
    </message>
    <message>
        <source>Image %1×%2</source>
        <translation>Изображение %1×%2</translation>
    </message>
</context>
<context>
    <name>tovrika::ClipboardMenu</name>
    <message>
        <source>Clipboard history</source>
        <translation>История буфера обмена</translation>
    </message>
    <message>
        <source>Clipboard is empty</source>
        <translation>Буфер обмена пуст</translation>
    </message>
    <message>
        <source>Clear clipboard history</source>
        <translation>Очистить историю буфера обмена</translation>
    </message>
</context>
<context>
    <name>tovrika::ClipboardTrayPopup</name>
    <message>
        <source>Clipboard is empty</source>
        <translation>Буфер обмена пуст</translation>
    </message>
</context>
<context>
    <name>tovrika::ClockCalendarPopover</name>
    <message>
        <source>Open Calendar</source>
        <translation>Открыть Календарь</translation>
    </message>
    <message>
        <source>Open Calculator</source>
        <translation>Открыть Калькулятор</translation>
    </message>
    <message>
        <source>Date &amp; Time settings…</source>
        <translation>Настройки даты и времени…</translation>
    </message>
</context>
<context>
    <name>tovrika::CurrencyRates</name>
    <message>
        <source>Not a number</source>
        <translation>Не число</translation>
    </message>
    <message>
        <source>Rate date:</source>
        <translation>Курс на:</translation>
    </message>
    <message>
        <source>live</source>
        <translation>онлайн</translation>
    </message>
    <message>
        <source>%1: not in this feed, older rate</source>
        <translation>%1: нет в этом источнике, прежний курс</translation>
    </message>
</context>
<context>
    <name>tovrika::DateCalculator</name>
    <message>
        <source>seconds</source>
        <translation>секунд</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>минут</translation>
    </message>
    <message>
        <source>hours</source>
        <translation>часов</translation>
    </message>
    <message>
        <source>days</source>
        <translation>дней</translation>
    </message>
    <message>
        <source>weeks</source>
        <translation>недель</translation>
    </message>
    <message>
        <source>months</source>
        <translation>месяцев</translation>
    </message>
    <message>
        <source>years</source>
        <translation>лет</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Всего</translation>
    </message>
    <message>
        <source>y</source>
        <translation>г</translation>
    </message>
    <message>
        <source>mo</source>
        <translation>мес</translation>
    </message>
    <message>
        <source>d</source>
        <translation>дн</translation>
    </message>
    <message>
        <source>h</source>
        <translation>ч</translation>
    </message>
    <message>
        <source>min</source>
        <translation>мин</translation>
    </message>
    <message>
        <source>In hours</source>
        <translation>В часах</translation>
    </message>
    <message>
        <source>In minutes</source>
        <translation>В минутах</translation>
    </message>
</context>
<context>
    <name>tovrika::DownloadsPopup</name>
    <message>
        <source>Open in file manager</source>
        <translation>Открыть в файловом менеджере</translation>
    </message>
</context>
<context>
    <name>tovrika::EventTap</name>
    <message>
        <source>Auto-switch ON</source>
        <translation>Автопереключение ВКЛ</translation>
    </message>
    <message>
        <source>Auto-switch OFF</source>
        <translation>Автопереключение ВЫКЛ</translation>
    </message>
</context>
<context>
    <name>tovrika::FeedbackClient</name>
    <message>
        <source>Cannot reach the server at %1. Check your internet connection and try again.</source>
        <translation>Сервер %1 недоступен. Проверьте подключение к интернету и попробуйте снова.</translation>
    </message>
    <message>
        <source>Check the e-mail address.</source>
        <translation>Проверьте адрес электронной почты.</translation>
    </message>
    <message>
        <source>The server did not accept the message. Please try again later.</source>
        <translation>Сервер не принял сообщение. Попробуйте позже.</translation>
    </message>
</context>
<context>
    <name>tovrika::FeedbackPage</name>
    <message>
        <source>Feedback</source>
        <translation>Обратная связь</translation>
    </message>
    <message>
        <source>Tell us what is broken or what you miss. If you leave an e-mail, we will reply.</source>
        <translation>Расскажите, что сломалось или чего не хватает. Если оставите адрес почты, мы ответим.</translation>
    </message>
    <message>
        <source>Your e-mail (optional)</source>
        <translation>Ваша почта (необязательно)</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Отправить</translation>
    </message>
    <message>
        <source>Write a message first.</source>
        <translation>Сначала напишите сообщение.</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Отправка…</translation>
    </message>
    <message>
        <source>Thank you! The message has been sent.</source>
        <translation>Спасибо! Сообщение отправлено.</translation>
    </message>
</context>
<context>
    <name>tovrika::KeypadKeys</name>
    <message>
        <source>+VAT</source>
        <comment>начислить НДС</comment>
        <translation>+НДС</translation>
    </message>
    <message>
        <source>−VAT</source>
        <comment>убрать НДС</comment>
        <translation>−НДС</translation>
    </message>
    <message>
        <source>Σ VAT</source>
        <comment>сумма НДС</comment>
        <translation>Σ НДС</translation>
    </message>
    <message>
        <source>Markup</source>
        <comment>наценка, клавиша</comment>
        <translation>Наценка</translation>
    </message>
    <message>
        <source>Disc.</source>
        <comment>скидка, клавиша</comment>
        <translation>Скидка</translation>
    </message>
    <message>
        <source>Round</source>
        <comment>округление, клавиша</comment>
        <translation>Округл.</translation>
    </message>
    <message>
        <source>Add VAT to the amount</source>
        <translation>Начислить НДС на сумму</translation>
    </message>
    <message>
        <source>Amount without VAT</source>
        <translation>Сумма без НДС</translation>
    </message>
    <message>
        <source>VAT included in the amount</source>
        <translation>НДС в составе суммы</translation>
    </message>
    <message>
        <source>Markup: amount, key, percent, =</source>
        <translation>Наценка: сумма, клавиша, процент, =</translation>
    </message>
    <message>
        <source>Discount: amount, key, percent, =</source>
        <translation>Скидка: сумма, клавиша, процент, =</translation>
    </message>
    <message>
        <source>Add to the grand total</source>
        <translation>Добавить к общему итогу</translation>
    </message>
    <message>
        <source>Show the grand total</source>
        <translation>Показать общий итог</translation>
    </message>
    <message>
        <source>Reset the grand total</source>
        <translation>Сбросить общий итог</translation>
    </message>
    <message>
        <source>Round to 2 decimals</source>
        <translation>Округлить до 2 знаков</translation>
    </message>
    <message>
        <source>Change in percent: from, key, to, =</source>
        <translation>Изменение в процентах: от, клавиша, до, =</translation>
    </message>
</context>
<context>
    <name>tovrika::Localization</name>
    <message>
        <source>English</source>
        <translation>Английский</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>Русский</translation>
    </message>
</context>
<context>
    <name>tovrika::PasteToFile</name>
    <message>
        <source>Clipboard is empty</source>
        <translation>Буфер обмена пуст</translation>
    </message>
    <message>
        <source>Pasted image as JPG</source>
        <translation>Изображение вставлено как JPG</translation>
    </message>
    <message>
        <source>Pasted text as MD</source>
        <translation>Текст вставлен как MD</translation>
    </message>
</context>
<context>
    <name>tovrika::PeekPanel</name>
    <message>
        <source>Empty folder</source>
        <translation>Пустая папка</translation>
    </message>
</context>
<context>
    <name>tovrika::ShellSession</name>
    <message>
        <source>Clear</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Остановить</translation>
    </message>
    <message>
        <source>Folder…</source>
        <translation>Папка…</translation>
    </message>
    <message>
        <source>Choose the working directory</source>
        <translation>Выбрать рабочую папку</translation>
    </message>
    <message>
        <source>shell command, e.g. ls -la</source>
        <translation>команда оболочки, например ls -la</translation>
    </message>
    <message>
        <source>System console (zsh). Built-ins: cd, clear; everything else runs in the shell.</source>
        <translation>Системная консоль (zsh). Встроенные команды: cd, clear; всё остальное выполняет оболочка.</translation>
    </message>
    <message>
        <source>cd: no such directory: %1</source>
        <translation>cd: нет такой папки: %1</translation>
    </message>
</context>
<context>
    <name>tovrika::SleepBlocker</name>
    <message>
        <source>Keep awake with the lid closed — use at your own risk</source>
        <translation>Не засыпать с закрытой крышкой — на ваш риск</translation>
    </message>
    <message>
        <source>With the lid closed the laptop keeps running at full load, and the case and keyboard cannot dissipate heat the way they do when open. Prolonged overheating can damage components and shorten battery life.</source>
        <translation>С закрытой крышкой ноутбук продолжает работать под полной нагрузкой, а корпус и клавиатура не отводят тепло так, как в открытом состоянии. Длительный перегрев может повредить компоненты и сократить срок службы аккумулятора.</translation>
    </message>
    <message>
        <source>By enabling this mode you confirm that you have been warned, that you use it at your own risk, and that the developer is not liable for any damage to your equipment, data loss or lost profit.</source>
        <translation>Включая этот режим, вы подтверждаете, что предупреждены, используете его на свой риск и что разработчик не несёт ответственности за повреждение оборудования, потерю данных или упущенную выгоду.</translation>
    </message>
    <message>
        <source>Do not put a running laptop into a bag or case, leave it on a hard cool surface with the vents clear and keep an eye on the temperature.</source>
        <translation>Не кладите работающий ноутбук в сумку или чехол, оставляйте его на твёрдой прохладной поверхности с открытыми вентиляционными отверстиями и следите за температурой.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>I understand the risk — enable</source>
        <translation>Я понимаю риск — включить</translation>
    </message>
</context>
<context>
    <name>tovrika::SpreadsheetState</name>
    <message>
        <source>Spreadsheet assets not found</source>
        <translation>Файлы таблицы не найдены</translation>
    </message>
    <message>
        <source>Loading the spreadsheet…</source>
        <translation>Загрузка таблицы…</translation>
    </message>
    <message>
        <source>Open workbook…</source>
        <translation>Открыть книгу…</translation>
    </message>
    <message>
        <source>The spreadsheet page stopped working</source>
        <translation>Страница таблицы перестала работать</translation>
    </message>
    <message>
        <source>Reopen</source>
        <translation>Открыть снова</translation>
    </message>
</context>
<context>
    <name>tovrika::TaskbarBar</name>
    <message>
        <source>Show desktop</source>
        <translation>Показать рабочий стол</translation>
    </message>
    <message>
        <source>All applications</source>
        <translation>Все приложения</translation>
    </message>
</context>
<context>
    <name>tovrika::ThumbnailCard</name>
    <message>
        <source>Close window</source>
        <translation>Закрыть окно</translation>
    </message>
    <message>
        <source>Minimize to the taskbar</source>
        <translation>Свернуть в панель задач</translation>
    </message>
</context>
<context>
    <name>tovrika::TovrikaPresence</name>
    <message>
        <source>Paused: Ostrevan Tovrika is handling the layout</source>
        <translation>Пауза: раскладкой занимается Ostrevan Tovrika</translation>
    </message>
    <message>
        <source>Super+Shift is handled by Ostrevan Tovrika</source>
        <translation>Super+Shift обрабатывает Ostrevan Tovrika</translation>
    </message>
    <message>
        <source>Auto-switch is handled by Ostrevan Tovrika</source>
        <translation>Автопереключением занимается Ostrevan Tovrika</translation>
    </message>
</context>
<context>
    <name>tovrika::UnitConverter</name>
    <message>
        <source>SI</source>
        <translation>СИ</translation>
    </message>
</context>
<context>
    <name>tovrika::UpdateManager</name>
    <message>
        <source>Update check failed</source>
        <translation>Не удалось проверить обновления</translation>
    </message>
    <message>
        <source>Could not reach the update server at %1. Please try again later.</source>
        <translation>Сервер обновлений %1 недоступен. Попробуйте позже.</translation>
    </message>
    <message>
        <source>You’re up to date</source>
        <translation>Установлена последняя версия</translation>
    </message>
    <message>
        <source>%1 %2 is the latest version.</source>
        <translation>%1 %2 — последняя версия.</translation>
    </message>
    <message>
        <source>%1 %2 is available</source>
        <translation>Доступна версия %1 %2</translation>
    </message>
    <message>
        <source>You have version %1. Download and install the update?</source>
        <translation>У вас версия %1. Загрузить и установить обновление?</translation>
    </message>
    <message>
        <source>Download size: %1 MB</source>
        <translation>Размер загрузки: %1 МБ</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Позже</translation>
    </message>
    <message>
        <source>Skip this version</source>
        <translation>Пропустить эту версию</translation>
    </message>
    <message>
        <source>Install now</source>
        <translation>Установить сейчас</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>Обновление не удалось</translation>
    </message>
    <message>
        <source>Download failed. Check your internet connection and try again.</source>
        <translation>Загрузка не удалась. Проверьте подключение к интернету и попробуйте снова.</translation>
    </message>
    <message>
        <source>Could not save the downloaded file.</source>
        <translation>Не удалось сохранить загруженный файл.</translation>
    </message>
    <message>
        <source>The downloaded file is damaged or incomplete. Please try again.</source>
        <translation>Загруженный файл повреждён или неполон. Попробуйте снова.</translation>
    </message>
    <message>
        <source>The update could not be downloaded from %1: the server answered %2. Please try again later.</source>
        <translation>Не удалось загрузить обновление с адреса %1: сервер ответил %2. Попробуйте позже.</translation>
    </message>
    <message>
        <source>The update cannot be checked, so it was not downloaded. Please try again later.</source>
        <translation>Обновление нельзя проверить, поэтому оно не загружено. Попробуйте позже.</translation>
    </message>
    <message>
        <source>The update is not offered over a secure connection, so it was not downloaded.</source>
        <translation>Обновление предлагается не по защищённому соединению, поэтому оно не загружено.</translation>
    </message>
    <message>
        <source>%1 %2 is downloaded</source>
        <translation>%1 %2 загружена</translation>
    </message>
    <message>
        <source>The update is ready to install. The app will close and the installer will open.</source>
        <translation>Обновление готово к установке. Программа закроется, и откроется установщик.</translation>
    </message>
    <message>
        <source>Could not open the installer. The update is saved in %1.</source>
        <translation>Не удалось открыть установщик. Обновление сохранено в %1.</translation>
    </message>
    <message>
        <source>The update is larger than allowed, so it was not downloaded.</source>
        <translation>Обновление больше допустимого размера, поэтому оно не загружено.</translation>
    </message>
    <message>
        <source>Could not install the update. The update is saved in %1.</source>
        <translation>Не удалось установить обновление. Оно сохранено в %1.</translation>
    </message>
</context>
<context>
    <name>tovrika::UpdateProgressWindow</name>
    <message>
        <source>Software Update</source>
        <translation>Обновление программы</translation>
    </message>
    <message>
        <source>Downloading %1 %2…</source>
        <translation>Загрузка %1 %2…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Opening the installer…</source>
        <translation>Открывается установщик…</translation>
    </message>
</context>
<context>
    <name>tovrika::VpnTrayBridge</name>
    <message>
        <source>Account %1</source>
        <translation>Учётная запись %1</translation>
    </message>
    <message>
        <source>VPN is on under another account</source>
        <translation>VPN включён в другой учётной записи</translation>
    </message>
    <message>
        <source>VPN connected</source>
        <translation>VPN подключён</translation>
    </message>
    <message>
        <source>VPN connecting…</source>
        <translation>VPN подключается…</translation>
    </message>
    <message>
        <source>VPN error</source>
        <translation>Ошибка VPN</translation>
    </message>
    <message>
        <source>VPN off</source>
        <translation>VPN выключен</translation>
    </message>
    <message>
        <source>My folder: shared over the internet</source>
        <translation>Моя папка: доступ через интернет</translation>
    </message>
    <message>
        <source>My folder: shared on the local network</source>
        <translation>Моя папка: доступ в локальной сети</translation>
    </message>
    <message>
        <source>My folder: sharing off</source>
        <translation>Моя папка: доступ выключен</translation>
    </message>
</context>
<context>
    <name>tovrika::VpnTrayMenus</name>
    <message>
        <source>Turn VPN off</source>
        <translation>Выключить VPN</translation>
    </message>
    <message>
        <source>Turn VPN on</source>
        <translation>Включить VPN</translation>
    </message>
    <message>
        <source>Open Ostrevan Connect</source>
        <translation>Открыть Ostrevan Connect</translation>
    </message>
    <message>
        <source>Change server</source>
        <translation>Сменить сервер</translation>
    </message>
    <message>
        <source>Repair internet</source>
        <translation>Починить интернет</translation>
    </message>
    <message>
        <source>Open My folder</source>
        <translation>Открыть «Мою папку»</translation>
    </message>
    <message>
        <source>Stop sharing on the network</source>
        <translation>Закрыть доступ в локальной сети</translation>
    </message>
    <message>
        <source>Share on the network</source>
        <translation>Открыть доступ в локальной сети</translation>
    </message>
    <message>
        <source>Stop sharing over the internet</source>
        <translation>Закрыть доступ через интернет</translation>
    </message>
    <message>
        <source>Share over the internet</source>
        <translation>Открыть доступ через интернет</translation>
    </message>
</context>
<context>
    <name>tovrika::WebAppCreator</name>
    <message>
        <source>The name is empty.</source>
        <translation>Название не указано.</translation>
    </message>
    <message>
        <source>The name can&apos;t start with a dot.</source>
        <translation>Название не может начинаться с точки.</translation>
    </message>
    <message>
        <source>The name can&apos;t contain &quot;/&quot; or &quot;\&quot;.</source>
        <translation>Название не может содержать «/» или «\».</translation>
    </message>
    <message>
        <source>The name can&apos;t contain control characters or line breaks.</source>
        <translation>Название не может содержать управляющие символы или переводы строк.</translation>
    </message>
    <message>
        <source>The name is too long.</source>
        <translation>Название слишком длинное.</translation>
    </message>
    <message>
        <source>Cannot locate Tovrika executable</source>
        <translation>Не удалось найти исполняемый файл Tovrika</translation>
    </message>
    <message>
        <source>Cannot resolve ~/Applications</source>
        <translation>Не удалось определить папку ~/Applications</translation>
    </message>
    <message>
        <source>Cannot create the staging folder</source>
        <translation>Не удалось создать временную папку</translation>
    </message>
    <message>
        <source>Cannot create the bundle folder</source>
        <translation>Не удалось создать папку приложения</translation>
    </message>
    <message>
        <source>Cannot copy the Tovrika executable</source>
        <translation>Не удалось скопировать исполняемый файл Tovrika</translation>
    </message>
    <message>
        <source>Cannot write Info.plist</source>
        <translation>Не удалось записать Info.plist</translation>
    </message>
    <message>
        <source>Cannot replace the earlier web app</source>
        <translation>Не удалось заменить прежнее веб-приложение</translation>
    </message>
    <message>
        <source>Cannot move the web app into place</source>
        <translation>Не удалось переместить веб-приложение на место</translation>
    </message>
    <message>
        <source>Cannot write the desktop entry</source>
        <translation>Не удалось записать ярлык в меню приложений</translation>
    </message>
    <message>
        <source>Create web app</source>
        <translation>Создать веб-приложение</translation>
    </message>
    <message>
        <source>A standalone web app will be created in ~/Applications, with an entry in the desktop&apos;s application menu. Logins are saved between launches inside this app (independent of your other browsers).</source>
        <translation>Отдельное веб-приложение будет создано в ~/Applications, с ярлыком в меню приложений. Входы на сайты сохраняются между запусками внутри этого приложения (независимо от других браузеров).</translation>
    </message>
    <message>
        <source>My Web App</source>
        <translation>Моё веб-приложение</translation>
    </message>
    <message>
        <source>URL:</source>
        <translation>Адрес:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Название:</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Создать</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Couldn&apos;t create web app</source>
        <translation>Не удалось создать веб-приложение</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>A web app is already being created. Please wait until it finishes.</source>
        <translation>Веб-приложение уже создаётся. Дождитесь окончания.</translation>
    </message>
    <message>
        <source>No web address was entered. Type the address of the site, such as https://mail.example.org.</source>
        <translation>Адрес сайта не введён. Введите адрес сайта, например https://mail.example.org.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a web address. Type the address of the site, such as https://mail.example.org.</source>
        <translation>«%1» — не адрес сайта. Введите адрес сайта, например https://mail.example.org.</translation>
    </message>
</context>
<context>
    <name>tovrika::WebAppDelegate</name>
    <message>
        <source>About %1</source>
        <translation>О программе %1</translation>
    </message>
    <message>
        <source>Clear browsing history…</source>
        <translation>Очистить историю просмотра…</translation>
    </message>
    <message>
        <source>Clear cookies and site data…</source>
        <translation>Удалить cookie и данные сайтов…</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>Завершить %1</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Правка</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Повторить</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Вырезать</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Вставить</translation>
    </message>
    <message>
        <source>Paste and Match Style</source>
        <translation>Вставить с сохранением стиля</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Выбрать всё</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Вид</translation>
    </message>
    <message>
        <source>Actual Size</source>
        <translation>Реальный размер</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Увеличить</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Уменьшить</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Перезагрузить</translation>
    </message>
    <message>
        <source>Block ads</source>
        <translation>Блокировать рекламу</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Окно</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Свернуть</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Изменить масштаб окна</translation>
    </message>
    <message>
        <source>Bring All to Front</source>
        <translation>Все окна — на передний план</translation>
    </message>
    <message>
        <source>Clear browsing history?</source>
        <translation>Очистить историю просмотра?</translation>
    </message>
    <message>
        <source>This will erase navigation history, the disk and memory caches, and the back-forward list for this web app.</source>
        <translation>Будут удалены история переходов, дисковый кэш и кэш в памяти, а также список «назад-вперёд» этого веб-приложения.</translation>
    </message>
    <message>
        <source>Clear cookies and site data?</source>
        <translation>Удалить cookie и данные сайтов?</translation>
    </message>
    <message>
        <source>Cookies, localStorage, IndexedDB and other persisted website data will be removed. You&apos;ll be logged out of every site inside this web app.</source>
        <translation>Будут удалены cookie, localStorage, IndexedDB и другие сохранённые данные сайтов. Вы выйдете из всех учётных записей в этом веб-приложении.</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>your location</source>
        <translation>ваше местоположение</translation>
    </message>
    <message>
        <source>the camera</source>
        <translation>камеру</translation>
    </message>
    <message>
        <source>the microphone</source>
        <translation>микрофон</translation>
    </message>
    <message>
        <source>the camera and the microphone</source>
        <translation>камеру и микрофон</translation>
    </message>
    <message>
        <source>Allow %1 to use %2?</source>
        <translation>Разрешить %1 использовать %2?</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>Разрешить</translation>
    </message>
    <message>
        <source>Don&apos;t Allow</source>
        <translation>Запретить</translation>
    </message>
</context>
<context>
    <name>tovrika::consoledoc</name>
    <message>
        <source>This is not a MAT LAB document</source>
        <translation>Это не документ MAT LAB</translation>
    </message>
    <message>
        <source>The document&apos;s version is damaged.</source>
        <translation>Версия документа повреждена.</translation>
    </message>
    <message>
        <source>The document was made by a newer version of Tovrika.</source>
        <translation>Документ создан более новой версией Tovrika.</translation>
    </message>
    <message>
        <source>The file is too large to be a MAT LAB document.</source>
        <translation>Файл слишком велик для документа MAT LAB.</translation>
    </message>
    <message>
        <source>the hidden frames</source>
        <translation>скрытых рамках</translation>
    </message>
    <message>
        <source>The file cannot be read: %1</source>
        <translation>Не удалось прочитать файл: %1</translation>
    </message>
    <message>
        <source>The file cannot be written: %1</source>
        <translation>Не удалось записать файл: %1</translation>
    </message>
    <message>
        <source>MAT LAB session</source>
        <translation>Сеанс MAT LAB</translation>
    </message>
    <message>
        <source>Variables</source>
        <translation>Переменные</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>Функции</translation>
    </message>
</context>
<context>
    <name>tovrika::consoledoc::Reader</name>
    <message>
        <source>Unknown field &quot;%1&quot; in %2.</source>
        <translation>Неизвестное поле «%1» в %2.</translation>
    </message>
    <message>
        <source>%1 is not a number.</source>
        <translation>%1 — не число.</translation>
    </message>
    <message>
        <source>%1 is out of range.</source>
        <translation>%1 вне допустимого диапазона.</translation>
    </message>
    <message>
        <source>The document text is missing.</source>
        <translation>В документе нет текста.</translation>
    </message>
    <message>
        <source>the document text</source>
        <translation>тексте документа</translation>
    </message>
    <message>
        <source>The document text is too long.</source>
        <translation>Текст документа слишком длинный.</translation>
    </message>
    <message>
        <source>The text runs are damaged.</source>
        <translation>Фрагменты текста повреждены.</translation>
    </message>
    <message>
        <source>The document has too many text runs.</source>
        <translation>В документе слишком много фрагментов текста.</translation>
    </message>
    <message>
        <source>The text runs overlap.</source>
        <translation>Фрагменты текста перекрываются.</translation>
    </message>
    <message>
        <source>The images are damaged.</source>
        <translation>Изображения повреждены.</translation>
    </message>
    <message>
        <source>The document has too many images.</source>
        <translation>В документе слишком много изображений.</translation>
    </message>
    <message>
        <source>an image</source>
        <translation>изображении</translation>
    </message>
    <message>
        <source>An image position</source>
        <translation>Позиция изображения</translation>
    </message>
    <message>
        <source>An image is not at an image character.</source>
        <translation>Изображение стоит не на месте символа изображения.</translation>
    </message>
    <message>
        <source>An image is damaged or too large.</source>
        <translation>Изображение повреждено или слишком велико.</translation>
    </message>
    <message>
        <source>An image is not a PNG image.</source>
        <translation>Изображение не в формате PNG.</translation>
    </message>
    <message>
        <source>The field &quot;%1&quot; of a text run is damaged.</source>
        <translation>Поле «%1» фрагмента текста повреждено.</translation>
    </message>
    <message>
        <source>a text run</source>
        <translation>фрагменте текста</translation>
    </message>
    <message>
        <source>A run start</source>
        <translation>Начало фрагмента</translation>
    </message>
    <message>
        <source>A run length</source>
        <translation>Длина фрагмента</translation>
    </message>
    <message>
        <source>A block id</source>
        <translation>Номер блока</translation>
    </message>
    <message>
        <source>A log index</source>
        <translation>Номер записи журнала</translation>
    </message>
    <message>
        <source>A font size is out of range.</source>
        <translation>Размер шрифта вне допустимого диапазона.</translation>
    </message>
    <message>
        <source>A baseline offset is out of range.</source>
        <translation>Смещение базовой линии вне допустимого диапазона.</translation>
    </message>
    <message>
        <source>An alignment</source>
        <translation>Выравнивание</translation>
    </message>
    <message>
        <source>The variables are damaged.</source>
        <translation>Переменные повреждены.</translation>
    </message>
    <message>
        <source>The document has too many variables.</source>
        <translation>В документе слишком много переменных.</translation>
    </message>
    <message>
        <source>A variable name is not valid.</source>
        <translation>Недопустимое имя переменной.</translation>
    </message>
    <message>
        <source>The value of variable &quot;%1&quot; is not a number.</source>
        <translation>Значение переменной «%1» — не число.</translation>
    </message>
    <message>
        <source>The functions are damaged.</source>
        <translation>Функции повреждены.</translation>
    </message>
    <message>
        <source>The document has too many functions.</source>
        <translation>В документе слишком много функций.</translation>
    </message>
    <message>
        <source>A function name is not valid.</source>
        <translation>Недопустимое имя функции.</translation>
    </message>
    <message>
        <source>The body of function &quot;%1&quot; is damaged.</source>
        <translation>Тело функции «%1» повреждено.</translation>
    </message>
    <message>
        <source>The hidden frames are damaged.</source>
        <translation>Скрытые рамки повреждены.</translation>
    </message>
    <message>
        <source>The document has too many hidden frames.</source>
        <translation>В документе слишком много скрытых рамок.</translation>
    </message>
    <message>
        <source>a hidden frame</source>
        <translation>скрытой рамке</translation>
    </message>
</context>
<context>
    <name>tovrika::consoledoc::json</name>
    <message>
        <source>the document</source>
        <translation>документе</translation>
    </message>
    <message>
        <source>This is not a MAT LAB document</source>
        <translation>Это не документ MAT LAB</translation>
    </message>
</context>
<context>
    <name>tovrika::consoleformat</name>
    <message>
        <source>Paper: white</source>
        <translation>Бумага: белая</translation>
    </message>
    <message>
        <source>Paper: sepia</source>
        <translation>Бумага: сепия</translation>
    </message>
    <message>
        <source>Paper: dark</source>
        <translation>Бумага: тёмная</translation>
    </message>
    <message>
        <source>Paper: as in theme</source>
        <translation>Бумага: как в теме</translation>
    </message>
    <message>
        <source>Show formulas</source>
        <translation>Показать формулы</translation>
    </message>
    <message>
        <source>Hide formulas</source>
        <translation>Скрыть формулы</translation>
    </message>
</context>
<context>
    <name>tovrika::launch</name>
    <message>
        <source>This desktop has no accessibility settings the suite knows how to open.</source>
        <translation>У этого рабочего стола нет известных программе настроек специальных возможностей.</translation>
    </message>
</context>
<context>
    <name>tovrika::startmenu::AppLauncher</name>
    <message>
        <source>Search apps…</source>
        <translation>Поиск приложений…</translation>
    </message>
</context>
</TS>
