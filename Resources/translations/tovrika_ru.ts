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
    <name>tovrika::UpdateManager</name>
    <message>
        <source>Update check failed</source>
        <translation>Не удалось проверить обновления</translation>
    </message>
    <message>
        <source>Could not reach the update server. Please try again later.</source>
        <translation>Сервер обновлений недоступен. Попробуйте позже.</translation>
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
    <name>tovrika::FeedbackClient</name>
    <message>
        <source>Cannot reach the server. Check your internet connection and try again.</source>
        <translation>Сервер недоступен. Проверьте подключение к интернету и попробуйте снова.</translation>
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
</TS>
