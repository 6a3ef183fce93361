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
</TS>
