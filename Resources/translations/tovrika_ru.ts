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
    <name>tovrika::SleepBlocker</name>
    <message>
        <source>Keep awake with the lid closed — use at your own risk</source>
        <translation>Не засыпать с закрытой крышкой — на ваш риск</translation>
    </message>
    <message>
        <source>With the lid closed the Mac keeps running at full load, and the case and keyboard cannot dissipate heat the way they do when open. Prolonged overheating can damage components and shorten battery life.</source>
        <translation>С закрытой крышкой компьютер продолжает работать под полной нагрузкой, а корпус и клавиатура не отводят тепло так, как в открытом состоянии. Длительный перегрев может повредить компоненты и сократить срок службы аккумулятора.</translation>
    </message>
    <message>
        <source>By enabling this mode you confirm that you have been warned, that you use it at your own risk, and that the developer is not liable for any damage to your equipment, data loss or lost profit.</source>
        <translation>Включая этот режим, вы подтверждаете, что предупреждены, используете его на свой риск и что разработчик не несёт ответственности за повреждение оборудования, потерю данных или упущенную выгоду.</translation>
    </message>
    <message>
        <source>Do not put a running Mac into a bag or case, leave it on a hard cool surface with the vents clear and keep an eye on the temperature.</source>
        <translation>Не кладите работающий компьютер в сумку или чехол, оставляйте его на твёрдой прохладной поверхности с открытыми вентиляционными отверстиями и следите за температурой.</translation>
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
</TS>
