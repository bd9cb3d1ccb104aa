>aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaX
1000
>aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaY
1e308
2000
