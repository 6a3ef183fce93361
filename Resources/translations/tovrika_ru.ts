<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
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
    <name>ScriptEvaluator</name>
    <message>
        <source>cannot be converted to LaTeX</source>
        <translation>не удаётся преобразовать в LaTeX</translation>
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
</TS>
