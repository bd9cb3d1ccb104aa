>sample one
1000.5
2000.25
>empty
>x
3000
